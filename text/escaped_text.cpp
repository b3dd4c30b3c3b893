/*
 * Passes printable ASCII through and decodes from 0x80 up as UTF-8, so that such a byte is either
 * copied as part of a character or written as hex.
 */
#include "text/escaped_text.h"

#include <optional>

#include "text/cp437.h"

namespace kest {
namespace {

void AppendHex(std::string& out, unsigned code) {
  constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  // The code must be below 256, since its high four bits index the 16 digits: 0x9B gives 9, then
  // b.
  out += kHex[code >> 4];
  out += kHex[code & 0xF];
}

}  // namespace

std::string EscapedText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0) {
      out += "\\0";
    } else if (byte == '\\' && i + 1 < text.size() && (text[i + 1] == '0' || text[i + 1] == 'x' || text[i + 1] == '\\')) {
      // Of two backslashes ending a text the first is doubled and the last is not, so three come
      // out.
      out += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      AppendHex(out, byte);
    } else if (byte < 0x80) {
      out += text[i];
    } else {
      std::size_t next = i;
      const std::optional<char32_t> character = NextUtf8Character(text, next);
      if (!character) {
        AppendHex(out, byte);  // not UTF-8: a terminal may read it as a control (0x9B is CSI)
      } else if (*character <= 0x9F) {
        AppendHex(out, static_cast<unsigned>(*character));  // a C1 control in UTF-8
      } else {
        out.append(text.substr(i, next - i));
      }
      // The loop adds 1 again and so goes on at next.
      i = next - 1;
    }
  }
  return out;
}

}  // namespace kest
