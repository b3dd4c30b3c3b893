// Text from files and command lines made safe to print in a message, and the one line that reports a failure.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace kest {

/// `text` with control characters written out, so a message never prints them raw:
/// NUL as \0, other C0 controls, DEL and C1 controls as \xHH, and a backslash
/// doubled where it would read as one of these (before 0, x or another backslash),
/// so that Windows paths keep their single backslashes.
std::string EscapedForMessage(std::string_view text);

/// Writes "eqptool: " and `message`, escaped, as one line.
void ReportFailure(std::ostream& err, const std::string& message);

}  // namespace kest
