#include "editor/name_editing.h"

#include "editor/form.h"
#include "console/keyboard.h"

namespace kest {
namespace {

constexpr int kNameColour = 14;
constexpr int kCursorColour = 31;  // bright white, blinking

void ShowName(TextScreen& screen, const std::string& name) {
  screen.SetForeground(kNameColour);
  screen.SetCursor(kNameRow, kNameAreaColumn);
  screen.PrintRepeated(' ', kNameAreaWidth);
  screen.SetCursor(kNameRow, NameStartColumn(static_cast<int>(name.size())));
  screen.Print(name);
  screen.SetForeground(kCursorColour);
  screen.Print("_");
  screen.SetForeground(kNameColour);
}

}  // namespace

void EditName(Console& console, std::string& name, int& modifiedFlag) {
  const std::string saved = name;
  for (;;) {
    ShowName(console.screen, name);
    const Key key = console.keyboard.WaitKey();
    if (key.extended) continue;  // arrows, Insert, function keys: never part of a name
    if (key == keys::Escape) {
      console.screen.SetCursor(kNameRow, NameStartColumn(static_cast<int>(name.size())));
      console.screen.PrintRepeated(' ', static_cast<int>(name.size()));
      name = saved;
      return;
    }
    if (key == keys::Enter) {
      if (name.empty()) name = saved;  // a unit never loses its name
      if (name != saved) modifiedFlag = 1;
      return;
    }
    const char typed = static_cast<char>(key.code);
    if (NameCharacters.find(typed) != std::string_view::npos &&
        static_cast<int>(name.size()) < kTypedNameLimit) {
      name += typed;
    } else if (key == keys::Backspace && !name.empty()) {
      name.pop_back();
    }
  }
}

}  // namespace kest
