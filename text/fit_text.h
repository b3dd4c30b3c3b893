// Fitting outside text (file names, system messages) into code page 437 cells.
#pragma once

#include <string>
#include <string_view>

namespace kest {

/// `text` (UTF-8, as file names and system messages come) in code page 437;
/// what the code page lacks, and control characters, show as "?".
std::string ScreenTextOf(std::string_view text);

/// `text` cut to `width` characters, keeping its end: "..." and the last characters.
std::string FitKeepingEnd(std::string_view text, int width);
/// `text` cut to `width` characters, keeping its start: the first characters and "...".
std::string FitKeepingStart(std::string_view text, int width);

}  // namespace kest
