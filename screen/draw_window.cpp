#include "screen/draw_window.h"

#include <algorithm>
#include <string>

namespace kest {
namespace {

struct FramePieces {
  char horizontal, vertical, topLeft, topRight, bottomLeft, bottomRight;
};
constexpr FramePieces kDouble{'\xCD', '\xBA', '\xC9', '\xBB', '\xC8', '\xBC'};
constexpr FramePieces kSingle{'\xC4', '\xB3', '\xDA', '\xBF', '\xC0', '\xD9'};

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
  if (w.shadow == 1) {
    // The shadow shows what was there before, in dark grey on black.
    const int lastColumn = std::min(w.right + 1, TextScreen::kColumns);
    const int lastRow = std::min(w.bottom + 1, TextScreen::kRows);
    screen.SetColours(8, 0);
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

  if (w.style >= 1 && w.style <= 6) {
    const FramePieces& piece = w.style % 2 == 0 ? kDouble : kSingle;
    int topLeftColour = w.foreground;
    int bottomRightColour = w.foreground;
    int background = w.frameBackground;
    if (w.style >= 3) {
      const bool raised = w.style <= 4;
      topLeftColour = raised ? 15 : 0;
      bottomRightColour = raised ? 0 : 15;
      background = w.insideBackground;
    }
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
