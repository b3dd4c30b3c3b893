// The files eqptool reads and writes besides equipment files: CSV and JSON in
// and out, through the file layer, stopped at sizes no real input reaches.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "equipment/file_system.h"

namespace kest {

/// The text of `fileName` (a file, a pipe or a device), read in pieces; nothing after reporting why not.
std::optional<std::string> ReadTextFile(FileSystem& files, const std::string& fileName, std::ostream& err);

/// The text of `inputName`, or of `in` for "-"; nothing after reporting why not.
std::optional<std::string> ReadInput(FileSystem& files, const std::string& inputName, std::istream& in,
                                     std::ostream& err);

/// The whole of `fileName`, already checked to be an equipment file; nothing after reporting why not.
std::optional<std::string> ReadWholeFile(FileSystem& files, const std::string& fileName, std::ostream& err);

/// Writes `text` to `fileName` whole or not at all: a new file beside it renamed over the
/// old one, through a symlink onto the file it points at. Devices and FIFOs are written to.
bool WriteTextFile(FileSystem& files, const std::string& fileName, const std::string& text, std::ostream& err);

/// True when both names lead to the same file.
bool SameFile(FileSystem& files, const std::string& a, const std::string& b);

}  // namespace kest
