// What each colour of the screens means: every screen takes its colours from here.
#pragma once

#include "console/colours.h"

namespace kest::colours {

/// Unit names in the list, answers not chosen, form labels and values.
inline constexpr int Text = White;
/// The highlighted unit of the list and the chosen answer of a prompt.
inline constexpr int Highlight = Yellow;
/// The mark beside a unit that differs from the file.
inline constexpr int ChangeMark = LightCyan;
/// The label of the selected form field, and the value being stepped.
inline constexpr int Selected = LightRed;
/// The name while it is edited, and the blinking block after it.
inline constexpr int EditedName = Yellow;
inline constexpr int NameCursor = White + kBlink;
/// Lines of a message window, and the file name among them.
inline constexpr int MessageText = White;
inline constexpr int MessageFileName = Yellow;
/// The shadow a window casts: dark grey on black over whatever it falls on.
inline constexpr int ShadowForeground = DarkGrey;
inline constexpr int ShadowBackground = Black;
/// What the console shows when the program has ended.
inline constexpr int EndForeground = LightGrey;
inline constexpr int EndBackground = Black;

}  // namespace kest::colours
