// Placeholder until the form is built: opens the window and closes on Escape.
#include "editor/unit_editor.h"

#include "screen/command_key.h"
#include "screen/draw_window.h"

namespace kest {

void UnitEditor(Console& console, UnitTable& table, std::int16_t currentUnit, std::int16_t& fieldCursor,
                int& modifiedFlag) {
  (void)fieldCursor;
  (void)modifiedFlag;
  StripTrailingNuls(table.UnitNames[currentUnit]);
  DrawWindow(console.screen, windows::EditorWindow);
  while (ReadCommandKey(console.keyboard) != command::Escape) {
  }
  PadNameWithNuls(table.UnitNames[currentUnit]);
  DrawWindow(console.screen, windows::EditorCloseCover);
}

}  // namespace kest
