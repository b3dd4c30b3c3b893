#include "screen/draw_window.h"

#include <algorithm>
#include <string>

#include "screen/colour_roles.h"

namespace kest {
namespace {

struct FramePieces {
  char horizontal, vertical, topLeft, topRight, bottomLeft, bottomRight;
};
constexpr FramePieces kDoubleLines{'\xCD', '\xBA', '\xC9', '\xBB', '\xC8', '\xBC'};
constexpr FramePieces kSingleLines{'\xC4', '\xB3', '\xDA', '\xBF', '\xC0', '\xD9'};

/// How each frame style draws: its lines, and the colours of its top and left
/// edges and of its bottom and right ones. Plain lines take the window's
/// foreground on the frame background; raised and sunken edges stand on the inside.
struct FrameLook {
  FrameStyle style;
  const FramePieces* pieces;
  bool plain;
  int topLeftColour;
  int bottomRightColour;
};
// clang-format off
constexpr FrameLook kFrameLooks[] = {
    {.style = FrameStyle::Single,       .pieces = &kSingleLines, .plain = true},
    {.style = FrameStyle::Double,       .pieces = &kDoubleLines, .plain = true},
    {.style = FrameStyle::RaisedSingle, .pieces = &kSingleLines, .plain = false, .topLeftColour = colours::LitEdge,  .bottomRightColour = colours::DarkEdge},
    {.style = FrameStyle::RaisedDouble, .pieces = &kDoubleLines, .plain = false, .topLeftColour = colours::LitEdge,  .bottomRightColour = colours::DarkEdge},
    {.style = FrameStyle::SunkenSingle, .pieces = &kSingleLines, .plain = false, .topLeftColour = colours::DarkEdge, .bottomRightColour = colours::LitEdge},
    {.style = FrameStyle::SunkenDouble, .pieces = &kDoubleLines, .plain = false, .topLeftColour = colours::DarkEdge, .bottomRightColour = colours::LitEdge},
};
// clang-format on

const FrameLook* LookOf(FrameStyle style) {
  for (const FrameLook& look : kFrameLooks)
    if (look.style == style) return &look;
  return nullptr;  // no frame
}

/// Prints `count` copies of `code` at (row, column), cut at the screen's right
/// edge so that nothing wraps onto the next row.
void PrintRun(TextScreen& screen, int row, int column, char code, int count) {
  if (row < 1 || row > TextScreen::kRows || column > TextScreen::kColumns) return;
  count = std::min(count, TextScreen::kColumns - column + 1);
  if (count <= 0) return;
  screen.SetCursor(row, column);
  screen.PrintRepeated(code, count);
}

}  // namespace

void DrawWindow(TextScreen& screen, const WindowSpec& w) {
  if (w.shadow) {
    // The shadow shows what was there before, in dark grey on black.
    const int lastColumn = std::min(w.right + 1, TextScreen::kColumns);
    const int lastRow = std::min(w.bottom + 1, TextScreen::kRows);
    screen.SetColours(colours::ShadowForeground, colours::ShadowBackground);
    for (int row = w.top + 1; row <= lastRow; ++row) {
      if (w.left + 1 > lastColumn) break;
      const std::string kept = screen.CodesAt(row, w.left + 1, lastColumn - w.left);
      screen.SetCursor(row, w.left + 1);
      screen.Print(kept);
    }
  }

  screen.SetColours(w.foreground, w.insideBackground);
  for (int row = w.top; row <= w.bottom; ++row) PrintRun(screen, row, w.left, w.fill, w.right - w.left + 1);
  screen.SetCursor(1, 1);

  if (const FrameLook* look = LookOf(w.style)) {
    const FramePieces& piece = *look->pieces;
    const int topLeftColour = look->plain ? w.foreground : look->topLeftColour;
    const int bottomRightColour = look->plain ? w.foreground : look->bottomRightColour;
    const int background = look->plain ? w.frameBackground : w.insideBackground;
    const int width = w.right - w.left + 1;
    screen.SetColours(topLeftColour, background);
    PrintRun(screen, w.top, w.left, piece.horizontal, width);
    screen.SetColours(bottomRightColour, background);
    PrintRun(screen, w.bottom, w.left, piece.horizontal, width);
    screen.SetColours(topLeftColour, background);
    for (int row = w.top; row <= w.bottom; ++row) PrintRun(screen, row, w.left, piece.vertical, 1);
    screen.SetColours(bottomRightColour, background);
    for (int row = w.top; row <= w.bottom; ++row) PrintRun(screen, row, w.right, piece.vertical, 1);
    screen.SetColours(topLeftColour, background);
    PrintRun(screen, w.top, w.left, piece.topLeft, 1);
    PrintRun(screen, w.bottom, w.left, piece.bottomLeft, 1);
    screen.SetColours(bottomRightColour, background);
    PrintRun(screen, w.top, w.right, piece.topRight, 1);
    PrintRun(screen, w.bottom, w.right, piece.bottomRight, 1);
  }

  screen.SetColours(w.foreground, w.insideBackground);
  screen.SetCursor(1, 1);
}

}  // namespace kest
