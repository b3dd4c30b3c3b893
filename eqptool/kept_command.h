// `eqptool kept`: the work earlier runs of the editor left behind, listed and removed; and the
// check that stops a changing command while a running editor has the file open.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "eqptool/eqptool_commands.h"
#include "equipment/kept_copy.h"

namespace kest {

/// Lists the copies kept for `fileName` (or, with --orphans and no file, those whose file is gone),
/// and with --remove or --all removes them; the equipment file is only read.
[[nodiscard]] int KeptCommand(FileSystem& files, const std::optional<std::string>& fileName, const CommandOptions& options,
                Streams streams);

/// What is said of another running editor: which process, since when, its unsaved changes.
[[nodiscard]] std::string RunningEditorText(const RunningEditor& editor);

/// True when nothing stops a command from writing `fileName`: no other running editor has it
/// open, or --force was given (then it is said); else false after saying which one has it.
[[nodiscard]] bool NoEditorInTheWay(FileSystem& files, const std::string& fileName, const CommandOptions& options,
                      std::ostream& err);

}  // namespace kest
