// Framed, shadowed windows, and covers that blank a popup out again.
#pragma once

#include <string_view>

#include "console/colours.h"
#include "console/screen_notes.h"
#include "console/text_screen.h"

namespace kest {

/// The frame a window is drawn with: none, or double lines.
enum class FrameStyle { None, Double };

/// One window or cover as the screens draw it: where it stands, what fills it,
/// its frame and colours, and whether it casts a shadow. A cover is a window
/// without frame or shadow, in the colour of what lies under the popup it removes.
struct WindowSpec {
  char fill = ' ';                          ///< fills the inside
  bool shadow = false;                      ///< a shadow one row below and one column right
  FrameStyle style = FrameStyle::None;
  int foreground = White;                   ///< fill characters, and the frame
  int frameBackground = Black;              ///< background of the frame
  int insideBackground = Black;             ///< background of the inside
  int top = 1;
  int left = 1;
  int bottom = 1;
  int right = 1;
};

/// Draws a window: shadow first (read back from the screen), then the inside,
/// then the frame. Leaves foreground on inside background and the cursor at (1, 1).
void DrawWindow(TextScreen& screen, const WindowSpec& window);

/// Puts back every cell of `saved` that differs on `screen`, then its cursor and colours:
/// what a popup over any screen leaves when it closes.
void RestoreScreen(TextScreen& screen, const TextScreen& saved);

/// Prints a prompt's typed `text` at (row, column) with the cursor after it, first blanking
/// `limit` characters and the cursor's cell; the colours are left at the prompt's text colour.
void PrintTypedText(TextScreen& screen, int row, int column, int limit, std::string_view text);

/// The rows `window` covers with its shadow, as a focus whose most important row is `row`.
constexpr FocusRows FocusOn(const WindowSpec& window, int row) {
  return {.top = window.top, .bottom = window.bottom + (window.shadow ? 1 : 0), .row = row};
}

/// Every window and cover of the program, as DrawWindow takes them.
namespace window_specs {
// clang-format off
inline constexpr WindowSpec TitleBackground   {.fill = '\xB0', .shadow = false, .style = FrameStyle::None,   .foreground = Black,  .frameBackground = LightGrey, .insideBackground = LightGrey, .top = 1,  .left = 1,  .bottom = 50, .right = 80};
inline constexpr WindowSpec TitleWindow       {.fill = ' ',    .shadow = true,  .style = FrameStyle::Double, .foreground = Yellow, .frameBackground = Black,     .insideBackground = LightRed,  .top = 21, .left = 16, .bottom = 30, .right = 65};
inline constexpr WindowSpec ListBackground    {.fill = ' ',    .shadow = false, .style = FrameStyle::Double, .foreground = White,  .frameBackground = Black,     .insideBackground = LightRed,  .top = 1,  .left = 1,  .bottom = 50, .right = 80};
inline constexpr WindowSpec ListClipCover     {.fill = ' ',    .shadow = false, .style = FrameStyle::None,   .foreground = Red,    .frameBackground = Red,       .insideBackground = Red,       .top = 22, .left = 32, .bottom = 29, .right = 49};
inline constexpr WindowSpec PromptWindow      {.fill = ' ',    .shadow = true,  .style = FrameStyle::Double, .foreground = White,  .frameBackground = Black,     .insideBackground = LightRed,  .top = 21, .left = 32, .bottom = 30, .right = 49};
inline constexpr WindowSpec PromptCover       {.fill = ' ',    .shadow = false, .style = FrameStyle::None,   .foreground = Yellow, .frameBackground = Red,       .insideBackground = Red,       .top = 21, .left = 32, .bottom = 31, .right = 50};
inline constexpr WindowSpec EditorWindow      {.fill = ' ',    .shadow = true,  .style = FrameStyle::Double, .foreground = White,  .frameBackground = Blue,      .insideBackground = Blue,      .top = 17, .left = 13, .bottom = 34, .right = 68};
inline constexpr WindowSpec EditorClipCover   {.fill = ' ',    .shadow = false, .style = FrameStyle::None,   .foreground = Blue,   .frameBackground = Blue,      .insideBackground = Blue,      .top = 22, .left = 32, .bottom = 29, .right = 49};
inline constexpr WindowSpec EditorCloseCover  {.fill = ' ',    .shadow = false, .style = FrameStyle::None,   .foreground = White,  .frameBackground = Red,       .insideBackground = Red,       .top = 17, .left = 13, .bottom = 35, .right = 69};
inline constexpr WindowSpec ClipboardPopup    {.fill = ' ',    .shadow = true,  .style = FrameStyle::Double, .foreground = White,  .frameBackground = Blue,      .insideBackground = Blue,      .top = 22, .left = 32, .bottom = 28, .right = 48};
// "Nothing copied yet" after a paste with nothing copied: as the clipboard's popup, wider, with covers to match.
inline constexpr WindowSpec ClipboardNotePopup{.fill = ' ',    .shadow = true,  .style = FrameStyle::Double, .foreground = White,  .frameBackground = Blue,      .insideBackground = Blue,      .top = 22, .left = 29, .bottom = 28, .right = 52};
inline constexpr WindowSpec ListNoteCover     {.fill = ' ',    .shadow = false, .style = FrameStyle::None,   .foreground = Red,    .frameBackground = Red,       .insideBackground = Red,       .top = 22, .left = 29, .bottom = 29, .right = 53};
inline constexpr WindowSpec EditorNoteCover   {.fill = ' ',    .shadow = false, .style = FrameStyle::None,   .foreground = Blue,   .frameBackground = Blue,      .insideBackground = Blue,      .top = 22, .left = 29, .bottom = 29, .right = 53};
// The changes window, a line per row from row 7, over the list.
inline constexpr WindowSpec ChangesWindow     {.fill = ' ',    .shadow = true,  .style = FrameStyle::Double, .foreground = White,  .frameBackground = Blue,      .insideBackground = Blue,      .top = 4,  .left = 6,  .bottom = 46, .right = 75};
inline constexpr WindowSpec ChangesCover      {.fill = ' ',    .shadow = false, .style = FrameStyle::None,   .foreground = White,  .frameBackground = Red,       .insideBackground = Red,       .top = 4,  .left = 6,  .bottom = 47, .right = 76};
// Messages and the question after another program changed the file: drawn like the prompts,
// wide enough for a long file name.
inline constexpr WindowSpec MessageWindow     {.fill = ' ',    .shadow = true,  .style = FrameStyle::Double, .foreground = White,  .frameBackground = Black,     .insideBackground = LightRed,  .top = 20, .left = 8,  .bottom = 30, .right = 73};
inline constexpr WindowSpec MessageCover      {.fill = ' ',    .shadow = false, .style = FrameStyle::None,   .foreground = White,  .frameBackground = Red,       .insideBackground = Red,       .top = 20, .left = 8,  .bottom = 31, .right = 74};
// The window that offers an earlier run's kept copy at start: a message window with room for what the
// copy is and would change, and a second row of answers; with its shadow as tall as the band of an
// 80 x 20 terminal.
inline constexpr WindowSpec RestoreWindow     {.fill = ' ',    .shadow = true,  .style = FrameStyle::Double, .foreground = White,  .frameBackground = Black,     .insideBackground = LightRed,  .top = 15, .left = 8,  .bottom = 31, .right = 73};
inline constexpr WindowSpec RestoreCover      {.fill = ' ',    .shadow = false, .style = FrameStyle::None,   .foreground = White,  .frameBackground = Red,       .insideBackground = Red,       .top = 15, .left = 8,  .bottom = 32, .right = 74};
// The find prompt of the list: drawn like the prompts, wide enough for the last find, a selection and a note of three lines.
inline constexpr WindowSpec FindWindow        {.fill = ' ',    .shadow = true,  .style = FrameStyle::Double, .foreground = White,  .frameBackground = Black,     .insideBackground = LightRed,  .top = 22, .left = 12, .bottom = 30, .right = 69};
// "Go to unit:", opened by a digit in the list: drawn like the prompts, wide enough for its note.
inline constexpr WindowSpec GoToWindow        {.fill = ' ',    .shadow = true,  .style = FrameStyle::Double, .foreground = White,  .frameBackground = Black,     .insideBackground = LightRed,  .top = 22, .left = 24, .bottom = 28, .right = 57};
// clang-format on
/// The cover under the last list column of the last page: rows `top` to 48,
/// columns `left` to `right`, in the list's red.
constexpr WindowSpec ListLastPageCover(int top, int left, int right) {
  return {.fill = ' ', .shadow = false, .style = FrameStyle::None, .foreground = LightRed,
          .frameBackground = LightRed, .insideBackground = LightRed, .top = top, .left = left, .bottom = 48, .right = right};
}
}  // namespace window_specs

}  // namespace kest
