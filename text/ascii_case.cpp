/*
 * Both text functions work byte by byte through UpperAscii, so a length never changes and bytes
 * above 127 stay as they are.
 */
#include "text/ascii_case.h"

namespace kest {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string InCapitals(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperAscii(c);
  return result;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Equal lengths let one index serve both texts below.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

}  // namespace kest
