#include "screen/draw_window.h"

#include <algorithm>
#include <string>

#include "screen/colour_roles.h"

namespace kest {
namespace {

/// The pieces of the double-line frame, in code page 437.
struct FramePieces {
  char horizontal, vertical, topLeft, topRight, bottomLeft, bottomRight;
};
constexpr FramePieces kDoubleLines{'\xCD', '\xBA', '\xC9', '\xBB', '\xC8', '\xBC'};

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

  if (w.style == FrameStyle::Double) {
    // Edges first, then the corners over them: a window of one row ends with its bottom corners.
    const FramePieces& piece = kDoubleLines;
    const int width = w.right - w.left + 1;
    screen.SetColours(w.foreground, w.frameBackground);
    PrintRun(screen, w.top, w.left, piece.horizontal, width);
    PrintRun(screen, w.bottom, w.left, piece.horizontal, width);
    for (int row = w.top; row <= w.bottom; ++row) PrintRun(screen, row, w.left, piece.vertical, 1);
    for (int row = w.top; row <= w.bottom; ++row) PrintRun(screen, row, w.right, piece.vertical, 1);
    PrintRun(screen, w.top, w.left, piece.topLeft, 1);
    PrintRun(screen, w.bottom, w.left, piece.bottomLeft, 1);
    PrintRun(screen, w.top, w.right, piece.topRight, 1);
    PrintRun(screen, w.bottom, w.right, piece.bottomRight, 1);
  }

  screen.SetColours(w.foreground, w.insideBackground);
  screen.SetCursor(1, 1);
}

void RestoreScreen(TextScreen& screen, const TextScreen& saved) {
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      const Cell& cell = saved.At(row, column);
      if (screen.At(row, column) == cell) continue;
      screen.SetCursor(row, column);
      screen.SetColours(cell.foreground, cell.background);
      const char code = static_cast<char>(cell.code);
      screen.Print(std::string_view(&code, 1));
    }
  }
  screen.SetCursor(saved.CursorRow(), saved.CursorColumn());
  screen.SetColours(saved.Foreground(), saved.Background());
}

void PrintTypedText(TextScreen& screen, int row, int column, int limit, std::string_view text) {
  screen.SetForeground(colours::EditedName);
  screen.SetCursor(row, column);
  screen.PrintRepeated(' ', limit + 1);  // the text and the cursor after it
  screen.SetCursor(row, column);
  screen.Print(text);
  screen.SetForeground(colours::NameCursor);
  screen.Print("_");
  screen.SetForeground(colours::Text);
}

}  // namespace kest
