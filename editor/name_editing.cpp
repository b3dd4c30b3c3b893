#include "editor/name_editing.h"

#include "console/keyboard.h"
#include "editor/form.h"
#include "screen/colour_roles.h"
#include "screen/command_key.h"
#include "screen/draw_window.h"

namespace kest {
namespace {

constexpr KeyHint kNameKeys[] = {{.key = "type", .does = "letters"}, {.key = "Backspace", .does = "erase"},
                                 {.key = "Enter", .does = "keep"}, {.key = "Esc", .does = "undo"}, kTypedHelpHint};

void ShowName(TextScreen& screen, const std::string& name) {
  screen.SetForeground(colours::EditedName);
  // One column past the name area: the "_" after a name of 19 or 20 characters
  // stands there, and a shorter name must not leave it behind.
  screen.SetCursor(kNameRow, kNameAreaColumn);
  screen.PrintRepeated(' ', kNameAreaWidth + 1);
  screen.SetCursor(kNameRow, NameStartColumn(static_cast<int>(name.size())));
  screen.Print(name);
  screen.SetForeground(colours::NameCursor);
  screen.Print("_");
  screen.SetForeground(colours::EditedName);
}

/// Says, under the fields, why a typed character was refused; empty: the row as the form leaves it.
void ShowFullNote(TextScreen& screen, bool shown) {
  static_assert(kTypedNameLimit == 16, "the note names the limit");
  constexpr std::string_view kFull = "A name holds 16 characters here";
  screen.SetCursor(kFormNoteRow, kFormNoteColumn);
  screen.SetForeground(shown ? colours::Selected : colours::Text);
  if (shown) {
    screen.Print(kFull);
  } else {
    screen.PrintRepeated(' ', static_cast<int>(kFull.size()));
  }
  screen.SetForeground(colours::EditedName);
}

}  // namespace

std::optional<std::string> EditName(Console& console, std::string_view name) {
  // Typed into a copy: until Enter the unit keeps its name, so that a rescue copy or the
  // journal written meanwhile holds no other.
  std::string typing(name);
  bool full = false;  // the note that the name is full is shown
  const FocusRows focus = FocusOn(window_specs::EditorWindow, kNameRow);
  for (;;) {
    ShowName(console.screen, typing);
    // A typed ? is text here, refused like others; F1 and Ctrl+G open the help.
    const Key key = ReadWholeKey(console, focus, {.keyLine = kNameKeys, .help = kNameKeys}, TypedHelp::F1);
    if (full) ShowFullNote(console.screen, full = false);
    if (key.extended) continue;  // arrows, Insert, function keys: never part of a name
    // Pasted text is appended as if typed: a pasted Enter, Escape or Backspace is
    // not equal to the typed key (Key::pasted), so it is refused like any other.
    if (key == keys::Escape) {
      console.screen.SetCursor(kNameRow, NameStartColumn(static_cast<int>(typing.size())));
      // The name and its "_": the name kept may be shorter than the abandoned one.
      console.screen.PrintRepeated(' ', static_cast<int>(typing.size()) + 1);
      return std::nullopt;
    }
    if (key == keys::Enter) {
      // A unit never loses its name: an empty one keeps the old.
      if (typing.empty() || typing == name) return std::nullopt;
      return typing;
    }
    const char typed = static_cast<char>(key.code);
    if (NameCharacters.find(typed) != std::string_view::npos && static_cast<int>(typing.size()) >= kTypedNameLimit) {
      ShowFullNote(console.screen, full = true);  // rather than drop the key unseen
    } else if (NameCharacters.find(typed) != std::string_view::npos) {
      typing += typed;
    } else if (key == keys::Backspace && !typing.empty()) {
      typing.pop_back();
    }
  }
}

}  // namespace kest
