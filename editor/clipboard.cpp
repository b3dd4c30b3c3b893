#include "editor/clipboard.h"

#include <string_view>

#include "screen/colour_roles.h"
#include "screen/command_key.h"
#include "screen/draw_window.h"

namespace kest {
namespace {

/// The popup: a blue box with the message, then a pause that a key ends early.
/// The key is left waiting, so the caller reads it and acts on it.
void ShowClipboardMessage(Console& console, std::string_view message,
                          const WindowSpec& popup = window_specs::ClipboardPopup) {
  TextScreen& screen = console.screen;
  DrawWindow(screen, popup);
  screen.SetColours(colours::Text, Blue);
  screen.SetCursor(25, popup.left + 3);
  screen.Print(message);
  // Text the caller prints next without setting a background shows on red.
  screen.SetBackground(Red);
  // The keys stay those of the screen below: the key that ends the pause is theirs.
  PauseWithin(console, FocusOn(popup, 25), kClipboardPauseMilliseconds);
}

}  // namespace

void CopyUnit(Console& console, const UnitTable& table, int unit, Clipboard& clipboard) {
  const Unit& copied = UnitAt(table, unit);
  clipboard = {.Name = copied.Name, .Stats = copied.Stats, .copied = true};
  ShowClipboardMessage(console, "Unit copied");
}

bool PasteUnit(Console& console, const Clipboard& clipboard, UnitTable& table, int unit, UnitHistory& history) {
  if (!clipboard.copied) {
    // An empty clipboard would give the unit a blank name and every value 0.
    ShowClipboardMessage(console, "Nothing copied yet", window_specs::ClipboardNotePopup);
    return false;
  }
  Unit& pasted = UnitAt(table, unit);
  const RawRecord before = BuildRecord(pasted);
  pasted.Name = clipboard.Name;
  pasted.Stats = clipboard.Stats;
  RecordChange(history, unit, before, BuildRecord(pasted));  // a step whether or not anything differs
  ShowClipboardMessage(console, "Unit pasted");
  return true;
}

void RefuseReadOnlyChange(Console& console) {
  ShowClipboardMessage(console, "Opened read-only", window_specs::ClipboardNotePopup);
}

}  // namespace kest
