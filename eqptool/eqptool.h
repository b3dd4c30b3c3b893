// eqptool: export an equipment file to CSV or JSON, import it back, compare,
// show and change units, and merge three versions of a file.
#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "equipment/file_system.h"

namespace kest {

/// Exit statuses: done/equal, import problems/files differ, usage or file error.
inline constexpr int kExitOk = 0;
inline constexpr int kExitDifferent = 1;
inline constexpr int kExitError = 2;

/// Runs one eqptool command line (without the program name) on `files`; returns the exit status.
[[nodiscard]] int RunEqptool(FileSystem& files, std::span<const std::string> args, std::istream& in, std::ostream& out, std::ostream& err);

/// The project's version, as `kestedit --version` prints it.
[[nodiscard]] std::string_view EqptoolVersion();

}  // namespace kest
