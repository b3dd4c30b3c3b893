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

void CopyUnit(Console& console, UnitTable& table, int unit) {
  PadNameWithNuls(table.UnitNames[unit]);
  table.UnitNames[kClipboardSlot] = table.UnitNames[unit];
  table.UnitStatsTable[kClipboardSlot] = table.UnitStatsTable[unit];
  ShowClipboardMessage(console, "Unit copied");
}

void PasteUnit(Console& console, UnitTable& table, int unit, int& modifiedFlag) {
  table.UnitNames[unit] = table.UnitNames[kClipboardSlot];
  table.UnitStatsTable[unit] = table.UnitStatsTable[kClipboardSlot];
  modifiedFlag = 1;  // whether or not anything differs
  ShowClipboardMessage(console, "Unit pasted");
}

}  // namespace kest
