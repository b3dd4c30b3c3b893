/*
 * Works out from the terminal's size and the rows in focus which part of the screen to show and
 * where. LayoutFor picks one of three views and, for a band, asks BandFirstRow which row comes
 * first. Nothing is kept between calls, so the caller hands the previous first row back in.
 * BandPositionText captions a band, and SizeNote lays out the text for a terminal too small for
 * either.
 */
#include "console/terminal_layout.h"

#include <algorithm>

#include "console/text_screen.h"

namespace kest {
namespace {

constexpr int kRows = TextScreen::kRows;
constexpr int kColumns = TextScreen::kColumns;
// Below a band: the line that says where it is, and the key line.
constexpr int kBandLinesBelow = 2;

}  // namespace

int BandFirstRow(int bandRows, FocusRows focus, int previousFirstRow) {
  // The last first row that still fills the band: 29 for 22 rows, as 29 to 50 are 22 rows. With
  // bandRows above kRows this would drop below 1 and the clamps would have no valid range.
  const int lastFirst = kRows - bandRows + 1;
  const int top = std::clamp(focus.top, 1, kRows);
  const int bottom = std::clamp(focus.bottom, top, kRows);
  const int row = std::clamp(focus.row, top, bottom);
  // Each first row from lowest to highest keeps the whole focus in view. Rows 17 to 35 in a band
  // of 28 allow 8 to 17: coming from 1 gives 8, coming from 12 stays at 12.
  int lowest = bottom - bandRows + 1;
  int highest = top;
  if (bottom - top + 1 > bandRows) {
    // Taller than the band: as much of the focus as fits, around its row.
    lowest = std::max(top, row - bandRows + 1);
    // Rows 17 to 35 in a band of 18, with row 33, allow only 17 and 18.
    highest = std::min(bottom - bandRows + 1, row);
  }
  lowest = std::clamp(lowest, 1, lastFirst);
  highest = std::clamp(highest, 1, lastFirst);
  return std::clamp(previousFirstRow, lowest, highest);
}

TerminalLayout LayoutFor(int lines, int columns, FocusRows focus, int previousFirstRow) {
  if (columns < kColumns || lines < kBandMinimumLines) return {.view = View::Note, .rows = 0};
  const int left = (columns - kColumns) / 2;
  if (lines >= kRows) {
    // A spare line holds the key line, at the terminal's bottom so that the screen stays centred.
    return {.view = View::Whole, .top = (lines - kRows) / 2, .left = left, .keyLine = lines > kRows ? lines - 1 : -1};
  }
  const int rows = lines - kBandLinesBelow;
  return {.view = View::Band,
          .top = 0,
          .left = left,
          .firstRow = BandFirstRow(rows, focus, previousFirstRow),
          .rows = rows,
          .positionLine = lines - 2,
          .keyLine = lines - 1};
}

std::string BandPositionText(const TerminalLayout& layout, bool utf8) {
  return "rows " + std::to_string(layout.firstRow) + (utf8 ? "\u2013" : "-") +
         std::to_string(layout.firstRow + layout.rows - 1) + " of " + std::to_string(kRows);
}

std::vector<NoteLine> SizeNote(int lines, int columns, NoteEscape escape, bool resizeRefused) {
  const char* leaving = "Escape leaves kestedit";
  switch (escape) {
    case NoteEscape::Leaves:
      break;
    case NoteEscape::AsksTwice:
      leaving = "Escape twice leaves, writing unsaved changes to a copy";
      break;
    case NoteEscape::PressedOnce:
      leaving = "Escape again leaves, writing unsaved changes to a copy";
      break;
  }
  const std::string texts[] = {
      "kestedit needs a terminal of at least " + std::to_string(kColumns) + " x " + std::to_string(kBandMinimumLines),
      "(" + std::to_string(kColumns) + " x " + std::to_string(kRows) + " shows the whole screen)",
      "this one is " + std::to_string(columns) + " x " + std::to_string(lines),
      "",
      resizeRefused ? "this terminal did not resize itself when asked:" : "enlarge the window or choose a smaller font;",
      resizeRefused ? "enlarge its window by hand or choose a smaller font" : "Enter asks the terminal to resize itself",
      leaving,
  };
  const int count = static_cast<int>(std::size(texts));
  const int top = std::max(0, (lines - count) / 2);
  std::vector<NoteLine> note;
  for (int i = 0; i < count; ++i) {
    // The empty text is skipped but has used up its index, which leaves a blank line in the note.
    if (texts[i].empty()) continue;
    // Bytes equal columns here because the texts are plain ASCII.
    const int length = static_cast<int>(texts[i].size());
    note.push_back({.line = top + i, .column = std::max(0, (columns - length) / 2), .text = texts[i]});
  }
  return note;
}

}  // namespace kest
