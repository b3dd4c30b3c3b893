// Text from files, command lines and the system made safe to print: a name
// with an Escape or a newline in it must not act on the terminal or split a line.
#pragma once

#include <string>
#include <string_view>

namespace kest {

/// `text` with control characters and bytes that are not UTF-8 written out, so a
/// message never prints them raw: NUL as \0; other C0 controls, DEL, C1 controls
/// (as UTF-8) and stray bytes such as a lone 0x9B as \xHH; a backslash doubled
/// where it would read as one of these (before 0, x or another backslash), so
/// that Windows paths keep their single backslashes.
std::string EscapedText(std::string_view text);

}  // namespace kest
