// The one line that reports a failure, its text escaped.
#pragma once

#include <iosfwd>
#include <string>

#include "text/escaped_text.h"

namespace kest {

/// Writes "eqptool: " and `message`, escaped, as one line.
void ReportFailure(std::ostream& err, const std::string& message);

}  // namespace kest
