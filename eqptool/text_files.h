// The files eqptool writes besides equipment files: CSV and JSON out, through the
// file layer (what import reads comes through text_source.h).
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "equipment/file_system.h"

namespace kest {

/// Writes `text` to `fileName` whole or not at all: a new file beside it renamed over the
/// old one, through a symlink onto the file it points at unless the link lies in a folder
/// that others can write (then over the link itself). Devices and FIFOs are written to.
[[nodiscard]] bool WriteTextFile(FileSystem& files, const std::string& fileName, const std::string& text, std::ostream& err);

/// Writes the bytes of `sourceName`, with `records` in place of its own at `recordsAt`, to
/// `fileName`, whole or not at all: a new file beside it renamed over the name, the bytes
/// of the source streamed in bounded memory however large its tail.
[[nodiscard]] bool WriteWithBytesOf(FileSystem& files, const std::string& fileName, const std::string& records,
                      std::int64_t recordsAt, const std::string& sourceName, std::ostream& err);

/// True when both names lead to the same file.
[[nodiscard]] bool SameFile(FileSystem& files, const std::string& a, const std::string& b);

}  // namespace kest
