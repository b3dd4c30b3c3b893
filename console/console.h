// The console as the program's screens use it: the cells to draw into, the
// keyboard to read from, and the notes a terminal reads beside the cells.
#pragma once

#include "console/keyboard.h"
#include "console/screen_notes.h"
#include "console/text_screen.h"

namespace kest {

/// What every screen of the program draws on and reads keys from.
struct Console {
  TextScreen& screen;
  Keyboard& keyboard;
  ScreenNotes notes{};  ///< the focus and keys the screens publish; only a terminal reads them
  Key mouse{};  ///< the last mouse event a screen's wait took: the screen's row and column it points at
};

}  // namespace kest
