// `eqptool copy`: one unit's values onto other units, as the editor's paste gives them.
#pragma once

#include <string>
#include <vector>

#include "eqptool/eqptool_commands.h"

namespace kest {

/// Copies the values of unit `from` (every value, or those --fields names; the name with
/// --with-name) onto each of `to`, lists the changes as set does and writes the file as set
/// writes it; the bytes no screen shows stay as each target has them.
int CopyCommand(FileSystem& files, const std::string& fileName, const std::string& from,
                const std::vector<std::string>& to, const CommandOptions& options, Streams streams);

}  // namespace kest
