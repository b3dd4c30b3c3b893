// The message shown when saving fails: the changes stay in memory and the
// user goes back to the list to fix the cause or leave without saving.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace kest {

/// Characters of text that fit on one line of the message window.
inline constexpr int kMessageWidth = 60;

/// `text` (UTF-8, as file names and system messages come) in code page 437;
/// what the code page lacks, and control characters, show as "?".
std::string ScreenTextOf(std::string_view text);

/// `text` cut to `width` characters, keeping its end: "..." and the last characters.
std::string FitKeepingEnd(std::string_view text, int width);
/// `text` cut to `width` characters, keeping its start: the first characters and "...".
std::string FitKeepingStart(std::string_view text, int width);

/// Shows why saving `fileName` failed (`failure` is "FILE: reason"), waits for
/// any key and covers the message with the list's red.
void ShowSaveFailure(Console& console, std::string_view fileName, std::string_view failure);

}  // namespace kest
