// Where the 80 x 50 screen stands on a terminal of any size: whole and
// centred, as a band of its rows that follows the focus, or not at all,
// with a note saying how to make room.
#pragma once

#include <string>
#include <vector>

#include "console/screen_notes.h"

namespace kest {

/// The smallest terminal that shows a band of the screen.
inline constexpr int kBandMinimumLines = 20;

/// How the terminal shows the screen.
enum class View {
  Whole,  ///< all 50 rows, centred
  Band,   ///< a band of rows that follows the focus, with the position line and the key line below
  Note,   ///< too small: the size note instead
};

/// The screen's place on the terminal; terminal lines and columns are 0-based.
struct TerminalLayout {
  View view = View::Whole;
  int top = 0;            ///< terminal line of the first screen row shown
  int left = 0;           ///< terminal column of the screen's column 1
  int firstRow = 1;       ///< the first screen row shown
  int rows = 50;          ///< how many screen rows are shown
  int positionLine = -1;  ///< terminal line of "rows A-B of 50", or -1
  int keyLine = -1;       ///< terminal line of the key line, or -1
  friend bool operator==(const TerminalLayout&, const TerminalLayout&) = default;
};

/// The first row of a band of `bandRows` rows that keeps `focus` in view and
/// moves as little as it can from `previousFirstRow`.
int BandFirstRow(int bandRows, FocusRows focus, int previousFirstRow);

/// The layout on a terminal of `lines` by `columns`; a band follows `focus` from `previousFirstRow`.
TerminalLayout LayoutFor(int lines, int columns, FocusRows focus = {}, int previousFirstRow = 1);

/// The position line of a band: "rows 12–34 of 50" (an ASCII hyphen when `utf8` is false).
std::string BandPositionText(const TerminalLayout& layout, bool utf8);

/// One line of the size note, centred, 0-based.
struct NoteLine {
  int line;
  int column;
  std::string text;
  friend bool operator==(const NoteLine&, const NoteLine&) = default;
};

/// What Escape does in the size note.
enum class NoteEscape {
  Leaves,       ///< nothing unsaved: the first Escape leaves
  AsksTwice,    ///< unsaved changes: a second Escape leaves, writing the rescue copy
  PressedOnce,  ///< unsaved changes and one Escape pressed: the next one leaves
};

/// What a terminal too small for the screen shows, and nothing else; `resizeRefused`:
/// the terminal did not resize itself when asked, so the note says how to by hand.
std::vector<NoteLine> SizeNote(int lines, int columns, NoteEscape escape = NoteEscape::Leaves,
                               bool resizeRefused = false);

}  // namespace kest
