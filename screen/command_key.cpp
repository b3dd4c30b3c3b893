#include "screen/command_key.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/key_line.h"
#include "screen/colour_roles.h"
#include "screen/draw_window.h"

namespace kest {
namespace {

/// The characters that are commands; a key is reduced to its last character
/// first, so an extended key whose scan code is one of these codes acts as it.
struct CommandCharacter {
  std::uint8_t character;
  Command command;
  bool keptWhereLettersAreText = false;  ///< a typed letter that acts even where letters are text
};
constexpr CommandCharacter kCommandCharacters[] = {
    {.character = 'H', .command = Command::Up, .keptWhereLettersAreText = true},
    {.character = 'P', .command = Command::Down, .keptWhereLettersAreText = true},
    {.character = 'K', .command = Command::Left, .keptWhereLettersAreText = true},
    {.character = 'M', .command = Command::Right, .keptWhereLettersAreText = true},
    {.character = 'R', .command = Command::Insert, .keptWhereLettersAreText = true},
    {.character = 13, .command = Command::Enter},
    {.character = 27, .command = Command::Escape},
    {.character = 'c', .command = Command::Copy},
    {.character = 'p', .command = Command::Paste},
};

bool IsLetter(std::uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

/// True when `key` is a typed letter that a screen whose letters are text takes as text.
bool IsTextLetter(const Key& key) {
  if (key.extended || !IsLetter(key.code)) return false;
  return std::ranges::none_of(kCommandCharacters, [&](const CommandCharacter& known) {
    return known.keptWhereLettersAreText && known.character == key.code;
  });
}

/// The keys that are commands of their own on every screen, matched whole before the reduction.
constexpr OwnKey kNamedKeys[] = {
    {.key = keys::Home, .command = Command::Home},            {.key = keys::End, .command = Command::End},
    {.key = keys::PageUp, .command = Command::PageUp},        {.key = keys::PageDown, .command = Command::PageDown},
    {.key = Key::Ordinary('u'), .command = Command::Undo},    {.key = Key::Ordinary(26), .command = Command::Undo},
    {.key = Key::Ordinary(25), .command = Command::Redo},     {.key = Key::Ordinary(18), .command = Command::Redo},
    {.key = Key::Ordinary('='), .command = Command::Changes},
    {.key = Key::Ordinary('/'), .command = Command::Find},
    {.key = Key::Ordinary('n'), .command = Command::FindNext},
    {.key = Key::Ordinary('N'), .command = Command::FindPrevious},
};

constexpr KeyHint kAnyKeyHints[] = {{.key = "any key:", .does = "continue"}};

/// What the help window says below the keys of a screen that reads commands: the keys the command
/// reduction takes besides the named ones.
constexpr std::string_view kCommandLetterLines[] = {
    "H P K M R act as the arrows and Insert,",
    "Ctrl+J and Ctrl+M as Enter.",
};
constexpr std::string_view kCloseLine = "Any key closes this window.";

/// True when one of a screen's `own` keys is a letter the reduction keeps (H, P, K, M or R).
bool TakesReductionLetters(std::span<const OwnKey> own) {
  return std::ranges::any_of(own, [](const OwnKey& mine) { return IsLetter(mine.key.code) && !IsTextLetter(mine.key); });
}

/// Ctrl+G, the help where "?" is text: no terminal keeps it, and no name or search holds it.
constexpr Key kCtrlG = Key::Ordinary(7);

/// F1, and a typed (not pasted) "?": the keys that open the help window.
bool IsHelpKey(const Key& key) { return !key.pasted && (key == keys::F1 || key == Key::Ordinary('?')); }

/// The command of each mouse event.
struct MouseCommand {
  MouseAction action;
  Command command;
};
constexpr MouseCommand kMouseCommands[] = {
    {.action = MouseAction::Click, .command = Command::Click},
    {.action = MouseAction::DoubleClick, .command = Command::DoubleClick},
    {.action = MouseAction::WheelUp, .command = Command::WheelUp},
    {.action = MouseAction::WheelDown, .command = Command::WheelDown},
};

}  // namespace

std::optional<Command> CommandOfKey(const Key& key, std::span<const OwnKey> own, TypedLetters letters) {
  if (key.pasted) return std::nullopt;  // pasted text is never taken as commands
  for (const MouseCommand& mouse : kMouseCommands) {
    if (mouse.action == key.mouse) return mouse.command;
  }
  // A screen that takes digits names them among its own keys; everywhere else they are dropped.
  const auto ownKey = std::ranges::find(own, key, &OwnKey::key);
  if (ownKey == own.end() && !key.extended && key.code >= '1' && key.code <= '9') return std::nullopt;
  // Decided here once, so that a command letter added later cannot take over a screen's typing.
  if (letters == TypedLetters::Text && IsTextLetter(key)) return Command::Other;
  // The screen's own keys and the named ones first, whole, before the reduction: an extended
  // key with one of their codes (Home gives "G", F3 "=", Ctrl+End "u") must stay what it is.
  if (ownKey != own.end()) return ownKey->command;
  if (const auto found = std::ranges::find(kNamedKeys, key, &OwnKey::key); found != std::end(kNamedKeys)) {
    return found->command;
  }
  for (const CommandCharacter& known : kCommandCharacters) {
    if (known.character == key.code) return known.command;
  }
  return Command::Other;
}

Command ReadCommandKey(Console& console, FocusRows focus, ScreenHints hints, std::span<const OwnKey> own,
                       TypedLetters letters) {
  if (console.notes.beforeCommand) console.notes.beforeCommand();
  // Blocks in the keyboard instead of polling: the callers see the same keys.
  for (;;) {
    console.notes.Publish(focus, hints.keyLine);
    const Key key = console.keyboard.WaitKey();
    if (key.IsMouse()) console.mouse = key;
    if (IsHelpKey(key)) {
      // The reduction's letters are not told where a screen's own letters would belie them.
      ShowKeyHelp(console, hints.help, !TakesReductionLetters(own));
    } else if (const auto command = CommandOfKey(key, own, letters)) {
      return *command;
    }
  }
}

void ShowKeyHelp(Console& console, std::span<const KeyHint> help, bool commandLetters) {
  TextScreen& screen = console.screen;
  const TextScreen saved = screen;
  std::size_t keyWidth = 0;
  std::size_t width = 0;
  for (const KeyHint& hint : help) keyWidth = std::max(keyWidth, hint.key.size());
  for (const KeyHint& hint : help) width = std::max(width, keyWidth + 2 + hint.does.size());
  const std::span<const std::string_view> letters =
      commandLetters ? std::span<const std::string_view>(kCommandLetterLines) : std::span<const std::string_view>();
  for (const std::string_view line : letters) width = std::max(width, line.size());
  // The key line's warnings are told too, below a blank row of their own.
  const std::vector<std::string_view> warnings = WarningLines(console.notes);
  for (const std::string_view line : warnings) width = std::max(width, line.size());
  width = std::max(width, kCloseLine.size());
  // A blank column and the frame on either side, a blank row and the frame above and below.
  const int columns = static_cast<int>(width) + 4;
  const int warningRows = warnings.empty() ? 0 : static_cast<int>(warnings.size()) + 1;
  const int rows = static_cast<int>(help.size() + 1 + letters.size() + 1) + warningRows + 4;
  WindowSpec window = window_specs::PromptWindow;
  window.left = (TextScreen::kColumns - columns) / 2 + 1;
  window.right = window.left + columns - 1;
  window.top = (TextScreen::kRows - rows) / 2 + 1;
  window.bottom = window.top + rows - 1;
  DrawWindow(screen, window);
  int row = window.top + 2;
  for (const KeyHint& hint : help) {
    screen.SetCursor(row++, window.left + 2);
    screen.SetColours(colours::Highlight, window.insideBackground);
    screen.Print(hint.key);
    screen.SetForeground(colours::Text);
    screen.PrintRepeated(' ', static_cast<int>(keyWidth - hint.key.size()) + 2);
    screen.Print(hint.does);
  }
  ++row;
  screen.SetColours(colours::Text, window.insideBackground);
  for (const std::string_view line : letters) {
    screen.SetCursor(row++, window.left + 2);
    screen.Print(line);
  }
  if (!warnings.empty()) ++row;
  for (const std::string_view line : warnings) {
    screen.SetCursor(row++, window.left + 2);
    screen.Print(line);
  }
  screen.SetCursor(row, window.left + 2);
  screen.Print(kCloseLine);
  WaitForAnyKey(console, FocusOn(window, window.top + 2));
  RestoreScreen(screen, saved);
}

Key ReadWholeKey(Console& console, FocusRows focus, std::span<const KeyHint> hints) {
  console.notes.Publish(focus, hints);
  for (;;) {
    if (const Key key = console.keyboard.WaitKey(); !key.IsMouse()) return key;
  }
}

Key ReadWholeKey(Console& console, FocusRows focus, ScreenHints hints, TypedHelp help) {
  for (;;) {
    const Key key = ReadWholeKey(console, focus, hints.keyLine);
    const bool opensHelp = help == TypedHelp::F1 ? key == keys::F1 || key == kCtrlG : IsHelpKey(key);
    if (!opensHelp) return key;
    ShowKeyHelp(console, hints.help, help == TypedHelp::F1OrQuestion);
  }
}

bool PauseWithin(Console& console, FocusRows focus, int milliseconds) {
  console.notes.focus = focus;
  return console.keyboard.KeyWaitingWithin(milliseconds);
}

void WaitForAnyKey(Console& console, FocusRows focus) {
  while (ReadWholeKey(console, focus, kAnyKeyHints).pasted) {  // pasted text is no key press
  }
}

void ShowBeforeAnyKey(Console& console, FocusRows focus) {
  console.notes.Publish(focus, kAnyKeyHints);
  console.keyboard.Present();
}

}  // namespace kest
