// The console as the program's screens use it: the cells to draw into and the
// keyboard to read from.
#pragma once

#include "console/keyboard.h"
#include "console/text_screen.h"

namespace kest {

/// What every screen of the program draws on and reads keys from.
struct Console {
  TextScreen& screen;
  Keyboard& keyboard;
};

}  // namespace kest
