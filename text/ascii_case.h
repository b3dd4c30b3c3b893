// Letter case of the letters A to Z only: file names, column names and the
// labels' texts are matched this way, whatever the locale says.
#pragma once

#include <string>
#include <string_view>

namespace kest {

/// `c` in capitals when it is a letter a to z; any other byte as it is.
char UpperAscii(char c);

/// `text` with the letters a to z in capitals.
std::string InCapitals(std::string_view text);

/// True when `a` and `b` differ at most in the letter case of A to Z.
bool SameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace kest
