/*
 * Words failure reports and counts; only the message is escaped, not the prefix or the closing
 * newline.
 */
#include "eqptool/message_text.h"

#include <ostream>

namespace kest {

void ReportFailure(std::ostream& err, const std::string& message) { err << "eqptool: " << EscapedText(message) << '\n'; }

std::string CountText(std::size_t count, const std::string& thing) {
  return std::to_string(count) + ' ' + thing + (count == 1 ? "" : "s");
}

}  // namespace kest
