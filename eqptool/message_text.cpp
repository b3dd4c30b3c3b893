/*
 * Escapes only the message; the prefix and the newline go out verbatim.
 */
#include "eqptool/message_text.h"

#include <ostream>

namespace kest {

void ReportFailure(std::ostream& err, const std::string& message) { err << "eqptool: " << EscapedText(message) << '\n'; }

}  // namespace kest
