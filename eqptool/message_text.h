// The one line that reports a failure, its text escaped.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

#include "text/escaped_text.h"

namespace kest {

/// Writes "eqptool: " and `message`, escaped, as one line.
void ReportFailure(std::ostream& err, const std::string& message);

/// "1 unit", "3 fields": `count` of `thing`, the noun plural but for one.
[[nodiscard]] std::string CountText(std::size_t count, const std::string& thing);

}  // namespace kest
