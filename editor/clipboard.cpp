#include "editor/clipboard.h"

#include <string_view>

#include "screen/colour_roles.h"
#include "screen/command_key.h"
#include "screen/draw_window.h"

namespace kest {
namespace {

/// The popup: a blue box with the message, then a pause that a key ends early.
/// The key is left waiting, so the caller reads it and acts on it.
void ShowClipboardMessage(Console& console, std::string_view message) {
  TextScreen& screen = console.screen;
  DrawWindow(screen, window_specs::ClipboardPopup);
  screen.SetColours(colours::Text, Blue);
  screen.SetCursor(25, 35);
  screen.Print(message);
  // Text the caller prints next without setting a background shows on red.
  screen.SetBackground(Red);
  // The keys stay those of the screen below: the key that ends the pause is theirs.
  PauseWithin(console, FocusOn(window_specs::ClipboardPopup, 25), kClipboardPauseMilliseconds);
}

}  // namespace

void CopyUnit(Console& console, UnitTable& table, int unit, Clipboard& clipboard) {
  Unit& copied = UnitAt(table, unit);
  PadNameWithNuls(copied.Name);
  clipboard = {.Name = copied.Name, .Stats = copied.Stats};
  ShowClipboardMessage(console, "Unit copied");
}

void PasteUnit(Console& console, const Clipboard& clipboard, UnitTable& table, int unit, bool& modifiedFlag) {
  Unit& pasted = UnitAt(table, unit);
  pasted.Name = clipboard.Name;
  pasted.Stats = clipboard.Stats;
  modifiedFlag = true;  // whether or not anything differs
  ShowClipboardMessage(console, "Unit pasted");
}

}  // namespace kest
