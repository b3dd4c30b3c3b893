// Framed, shadowed windows, and covers that blank a popup out again.
#pragma once

#include <string_view>

#include "console/text_screen.h"

namespace kest {

/// The ten arguments of one window or cover.
struct WindowSpec {
  char fill = ' ';            ///< fills the inside
  int shadow = 0;             ///< 1: shadow one row below and one column right
  int style = 0;              ///< 0 none, 1/2 single/double, 3/4 raised, 5/6 sunken
  int foreground = 15;        ///< fill characters, and the frame of styles 1 and 2
  int frameBackground = 0;    ///< background of the frame for styles 1 and 2
  int insideBackground = 0;   ///< background of the inside (and the frame of styles 3 to 6)
  int top = 1;
  int left = 1;
  int bottom = 1;
  int right = 1;
};

/// Draws a window: shadow first (read back from the screen), then the inside,
/// then the frame. Leaves foreground on inside background and the cursor at (1, 1).
void DrawWindow(TextScreen& screen, const WindowSpec& window);

/// Every window and cover of the program.
namespace windows {
// clang-format off
inline constexpr WindowSpec TitleBackground   {.fill = '\xB0', .shadow = 0, .style = 0, .foreground = 0,  .frameBackground = 7,  .insideBackground = 7,  .top = 1,  .left = 1,  .bottom = 50, .right = 80};
inline constexpr WindowSpec TitleWindow       {.fill = ' ',    .shadow = 1, .style = 2, .foreground = 14, .frameBackground = 0,  .insideBackground = 12, .top = 21, .left = 16, .bottom = 30, .right = 65};
inline constexpr WindowSpec ListBackground    {.fill = ' ',    .shadow = 0, .style = 2, .foreground = 15, .frameBackground = 0,  .insideBackground = 12, .top = 1,  .left = 1,  .bottom = 50, .right = 80};
inline constexpr WindowSpec ListClipCover     {.fill = ' ',    .shadow = 0, .style = 0, .foreground = 4,  .frameBackground = 4,  .insideBackground = 4,  .top = 22, .left = 32, .bottom = 29, .right = 49};
inline constexpr WindowSpec PromptWindow      {.fill = ' ',    .shadow = 1, .style = 2, .foreground = 15, .frameBackground = 0,  .insideBackground = 12, .top = 21, .left = 32, .bottom = 30, .right = 49};
inline constexpr WindowSpec PromptCover       {.fill = ' ',    .shadow = 0, .style = 0, .foreground = 14, .frameBackground = 4,  .insideBackground = 4,  .top = 21, .left = 32, .bottom = 31, .right = 50};
inline constexpr WindowSpec EditorWindow      {.fill = ' ',    .shadow = 1, .style = 2, .foreground = 15, .frameBackground = 1,  .insideBackground = 1,  .top = 17, .left = 13, .bottom = 34, .right = 68};
inline constexpr WindowSpec EditorClipCover   {.fill = ' ',    .shadow = 0, .style = 0, .foreground = 1,  .frameBackground = 1,  .insideBackground = 1,  .top = 22, .left = 32, .bottom = 29, .right = 49};
inline constexpr WindowSpec EditorCloseCover  {.fill = ' ',    .shadow = 0, .style = 0, .foreground = 15, .frameBackground = 4,  .insideBackground = 4,  .top = 17, .left = 13, .bottom = 35, .right = 69};
inline constexpr WindowSpec ClipboardPopup    {.fill = ' ',    .shadow = 1, .style = 2, .foreground = 15, .frameBackground = 1,  .insideBackground = 1,  .top = 22, .left = 32, .bottom = 28, .right = 48};
// The message of a failed save: drawn like the prompts, wide enough for a long file name.
inline constexpr WindowSpec SaveFailureWindow {.fill = ' ',    .shadow = 1, .style = 2, .foreground = 15, .frameBackground = 0,  .insideBackground = 12, .top = 20, .left = 8,  .bottom = 30, .right = 73};
inline constexpr WindowSpec SaveFailureCover  {.fill = ' ',    .shadow = 0, .style = 0, .foreground = 15, .frameBackground = 4,  .insideBackground = 4,  .top = 20, .left = 8,  .bottom = 31, .right = 74};
// clang-format on
/// The cover under the last list column of the last page: rows `top` to 48,
/// columns `left` to `right`, in the list's red.
constexpr WindowSpec ListLastPageCover(int top, int left, int right) {
  return {.fill = ' ', .shadow = 0, .style = 0, .foreground = 12, .frameBackground = 12,
          .insideBackground = 12, .top = top, .left = left, .bottom = 48, .right = right};
}
}  // namespace windows

}  // namespace kest
