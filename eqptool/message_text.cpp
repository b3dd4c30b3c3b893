#include "eqptool/message_text.h"

#include <ostream>

namespace kest {

std::string EscapedForMessage(std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // C1 controls arrive as UTF-8 (0xC2 0x80 to 0xC2 0x9F); a terminal may act on them too.
    const bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (byte == 0) {
      out += "\\0";
    } else if (byte == '\\' && i + 1 < text.size() && (text[i + 1] == '0' || text[i + 1] == 'x' || text[i + 1] == '\\')) {
      // Doubled only where it could be read as an escape, so Windows paths stay as they are.
      out += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F || c1) {
      const unsigned code = c1 ? static_cast<unsigned char>(text[++i]) : byte;
      out += "\\x";
      out += kHex[code >> 4];
      out += kHex[code & 0xF];
    } else {
      out += text[i];
    }
  }
  return out;
}

void ReportFailure(std::ostream& err, const std::string& message) {
  err << "eqptool: " << EscapedForMessage(message) << '\n';
}

}  // namespace kest
