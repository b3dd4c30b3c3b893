// eqptool: export an equipment file to CSV, import a CSV back, compare two files.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace kest {

/// Exit statuses: done/equal, import problems/files differ, usage or file error.
inline constexpr int kExitOk = 0;
inline constexpr int kExitDifferent = 1;
inline constexpr int kExitError = 2;

/// Runs one eqptool command line (without the program name); returns the exit status.
int RunEqptool(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace kest
