#include "app/find_prompt.h"

#include "screen/colour_roles.h"
#include "screen/command_key.h"
#include "screen/draw_window.h"
#include "text/ascii_case.h"

namespace kest {
namespace {

constexpr int kTextRow = 24;
constexpr int kLabelColumn = 27;
constexpr int kTextColumn = 33;
constexpr int kNoteRow = 26;
constexpr std::string_view kNoMatch = "No unit name holds that.";

constexpr KeyHint kFindKeys[] = {{.key = "type", .does = "part of a name"}, {.key = "Backspace", .does = "erase"},
                                 {.key = "Enter", .does = "find the next"}, {.key = "Esc", .does = "close"},
                                 kHelpHint};

void ShowText(TextScreen& screen, const std::string& text, bool noMatch) {
  PrintTypedText(screen, kTextRow, kTextColumn, kFindTextLimit, text);
  screen.SetCursor(kNoteRow, kLabelColumn);
  if (noMatch) {
    screen.Print(kNoMatch);
  } else {
    screen.PrintRepeated(' ', static_cast<int>(kNoMatch.size()));
  }
}

}  // namespace

std::optional<int> FindUnit(const UnitTable& units, std::string_view text, int from, int step) {
  const std::string wanted = InCapitals(text);
  const int count = UnitCount(units);
  for (int k = 1; k <= count; ++k) {
    const int unit = ((from - 1 + step * k) % count + count) % count + 1;
    std::string_view name = UnitAt(units, unit).Name;
    const std::size_t end = name.find_last_not_of(std::string_view(" \0", 2));
    name = name.substr(0, end == std::string_view::npos ? 0 : end + 1);
    if (InCapitals(name).find(wanted) != std::string::npos) return unit;
  }
  return std::nullopt;
}

std::optional<int> FindPrompt(Console& console, const UnitTable& units, int currentUnit, std::string& text,
                              bool noMatch) {
  TextScreen& screen = console.screen;
  const TextScreen saved = screen;
  const std::string before = text;
  DrawWindow(screen, window_specs::FindWindow);
  screen.SetColours(colours::Text, window_specs::FindWindow.insideBackground);
  screen.SetCursor(kTextRow, kLabelColumn);
  screen.Print("Find:");
  const FocusRows focus = FocusOn(window_specs::FindWindow, kTextRow);
  std::optional<int> found;
  for (;;) {
    ShowText(screen, text, noMatch);
    const Key key = ReadWholeKey(console, focus, {.keyLine = kFindKeys, .help = kFindKeys}, TypedHelp::F1);
    if (key.extended) continue;
    if (key == keys::Escape) {
      text = before;
      break;
    }
    if (key == keys::Enter) {
      if (text.empty()) {  // nothing to look for: closed as by Escape
        text = before;
        break;
      }
      found = FindUnit(units, text, currentUnit, 1);
      if (found) break;
      noMatch = true;  // the text stays for correction
      continue;
    }
    // Pasted text is typed text; a pasted Enter or Backspace is refused (Key::pasted).
    if (key == keys::Backspace) {
      if (!text.empty()) text.pop_back();
    } else if (key.code >= ' ' && key.code <= '~' && std::ssize(text) < kFindTextLimit) {
      text += static_cast<char>(key.code);
    }
    noMatch = false;
  }
  RestoreScreen(screen, saved);
  return found;
}

}  // namespace kest
