// The one way the screens wait for keys: each wait names the rows to keep in
// view and the keys the screen takes, and publishes both for the terminal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "console/console.h"

namespace kest {

/// What a key asks for once it is reduced to its last character.
enum class Command : std::uint8_t {
  Other,   ///< a key that is no command: every screen ignores it
  Up,      ///< "H": Up, or a typed capital H
  Down,    ///< "P": Down, or a typed capital P
  Left,    ///< "K": Left, or a typed capital K
  Right,   ///< "M": Right, or a typed capital M
  Insert,  ///< "R": Insert, or a typed capital R
  Enter,
  Escape,
  Copy,   ///< a typed c
  Paste,  ///< a typed p
  // Named keys, matched whole before the reduction: a typed "G" is no Home.
  Home,          ///< Home
  End,           ///< End
  PageUp,        ///< Page Up
  PageDown,      ///< Page Down
  Find,          ///< a typed /
  FindNext,      ///< a typed n
  FindPrevious,  ///< a typed N
  Click,        ///< the mouse's left button on a cell (Console::mouse says which)
  DoubleClick,  ///< a second click soon on the same cell
  WheelUp,      ///< a notch of the mouse wheel
  WheelDown,
  Undo,     ///< a typed u, or Ctrl+Z
  Redo,     ///< Ctrl+Y, or Ctrl+R (not R, which is Insert)
  Changes,  ///< a typed =
  // A screen's own letters (OwnKey), matched whole before the reduction there only.
  RestoreCopy,  ///< r or R where a kept copy is offered
  KeepCopy,     ///< k or K there
  DeleteCopy,   ///< d or D there
  ViewCopy,           ///< v or V there: what the copy would change
  KeepAllCopies,      ///< a or A there: this copy and every one after it kept
  DeleteOtherCopies,  ///< o or O there: this copy and every one after it deleted
  OpenReadOnly,  ///< r or R where another editor has the file open
  OpenAnyway,    ///< o or O there
  QuitAtStart,   ///< q or Q there
  AnswerYes,     ///< y or Y in a Yes/No window
  AnswerNo,      ///< n or N there (not find again)
  AnswerMerge,      ///< m or M where the file changed on disk (not Right)
  AnswerOverwrite,  ///< o or O there
  AnswerCancel,     ///< c or C there (not copy)
  // The digits where the list takes them (else dropped), in order: Digit0 + d is the digit d.
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
};

/// The digit 0 to 9 that `command` is, or -1 when it is no digit.
constexpr int DigitOf(Command command) {
  const int d = static_cast<int>(command) - static_cast<int>(Command::Digit0);
  return d >= 0 && d <= 9 ? d : -1;
}

/// What the letters typed on a screen are.
enum class TypedLetters : std::uint8_t {
  Commands,  ///< a letter that is a command acts as it (u, n, N, c, p)
  Text,      ///< every letter is typed, but for H, P, K, M and R, which stay the arrows and Insert
};

/// A key taken whole as a command, before the reduction: a named key, or one that a screen
/// takes as a command of its own (there a typed "R" is that command, not Insert).
struct OwnKey {
  Key key;
  Command command;
};

/// A lower-case letter that names a command on one screen.
struct AnswerLetter {
  char letter;
  Command command;
};

/// The screen's own keys for `letters`, each typed in either case.
template <std::size_t N>
constexpr std::array<OwnKey, 2 * N> EitherCase(const AnswerLetter (&letters)[N]) {
  std::array<OwnKey, 2 * N> keys{};
  for (std::size_t i = 0; i < N; ++i) {
    const auto lower = static_cast<std::uint8_t>(letters[i].letter);
    keys[2 * i] = {.key = Key::Ordinary(lower), .command = letters[i].command};
    keys[2 * i + 1] = {.key = Key::Ordinary(static_cast<std::uint8_t>(lower - 'a' + 'A')), .command = letters[i].command};
  }
  return keys;
}

/// The command of a key (`own` keys first, whole), or nothing for pasted text and the digits 1 to 9,
/// which are dropped unless they are among `own`.
/// An extended key gives its scan code, as the character of that code: Up gives "H".
/// A mouse event gives its own command, never a key's. Where `letters` are text, a typed letter
/// that only the named keys or the reduction's lower case make a command is Other.
std::optional<Command> CommandOfKey(const Key& key, std::span<const OwnKey> own = {},
                                    TypedLetters letters = TypedLetters::Commands);

/// One key a screen takes: the command, what the screen does on it, and its hint
/// on the key line (none when another row's hint names it too, or the line leaves it out).
template <class Action>
struct ScreenKey {
  Command command;
  Action action;
  KeyHint hint{};
  bool helpOnly = false;  ///< the hint is in the F1 help only, where the key line has no room for it
};

/// The hint every key line ends with: the help window is open on every screen that reads commands.
inline constexpr KeyHint kHelpHint{.key = "F1", .does = "help"};
/// The help hint where a typed "?" is text: Ctrl+G opens the help too, where a terminal keeps F1 for its own.
inline constexpr KeyHint kTypedHelpHint{.key = "F1/^G", .does = "help"};

/// A screen's keys, and their hints gathered for the key line and the help once, when the program is built.
template <class Action, std::size_t N>
struct KeyTable {
  std::array<ScreenKey<Action>, N> rows;
  std::array<KeyHint, N + 1> hints{};
  std::size_t hintCount = 0;
  std::array<KeyHint, N> helpHints{};
  std::size_t helpCount = 0;
  TypedLetters letters = TypedLetters::Commands;  ///< whether a typed letter may be a command here

  /// The table of `keys`, the hints in the order of their rows, the key line ending in the help hint.
  constexpr explicit KeyTable(const std::array<ScreenKey<Action>, N>& keys,
                              TypedLetters typed = TypedLetters::Commands)
      : rows(keys), letters(typed) {
    for (const ScreenKey<Action>& row : rows) {
      if (row.hint.key.empty()) continue;
      helpHints[helpCount++] = row.hint;
      if (!row.helpOnly) hints[hintCount++] = row.hint;
    }
    hints[hintCount++] = kHelpHint;
  }
  /// The key line of the screen.
  constexpr std::span<const KeyHint> KeyLine() const { return {hints.data(), hintCount}; }
  /// Every hint of the screen, as its help window lists them.
  constexpr std::span<const KeyHint> Help() const { return {helpHints.data(), helpCount}; }
  /// The row of `command`, or null when the screen does not take it.
  constexpr const ScreenKey<Action>* Find(Command command) const {
    for (const ScreenKey<Action>& row : rows) {
      if (row.command == command) return &row;
    }
    return nullptr;
  }
};

/// The key table of a screen whose actions are `Action`, from its rows; `letters` says once
/// whether a typed letter may be a command there, or is always the screen's text.
template <class Action, std::size_t N>
constexpr KeyTable<Action, N> KeysOf(ScreenKey<Action> (&&rows)[N], TypedLetters letters = TypedLetters::Commands) {
  return KeyTable<Action, N>(std::to_array(rows), letters);
}

/// The keys a screen tells of: on the key line, and in its help window.
struct ScreenHints {
  std::span<const KeyHint> keyLine;
  std::span<const KeyHint> help;
};

/// Publishes `focus` and the key line, waits for the next key that is not a dropped digit, and gives
/// its command (`own` keys first, whole);
/// a mouse event is kept in `console.mouse`. F1 or a typed ? opens the help window on `hints.help`
/// in between; any key closes it.
Command ReadCommandKey(Console& console, FocusRows focus, ScreenHints hints, std::span<const OwnKey> own = {},
                       TypedLetters letters = TypedLetters::Commands);

/// Shows the help window on `help` over the screen until a key is pressed, then puts the screen back
/// cell for cell. `commandLetters`: the screen reads commands, so the letters that act as keys are told.
void ShowKeyHelp(Console& console, std::span<const KeyHint> help, bool commandLetters);

/// Publishes `focus` and the keys of `table`, waits for the next command (`own` keys first), and
/// gives its row; null for a key the screen does not take.
template <class Action, std::size_t N>
const ScreenKey<Action>* ReadCommandKey(Console& console, FocusRows focus, const KeyTable<Action, N>& table,
                                        std::span<const OwnKey> own = {}) {
  return table.Find(
      ReadCommandKey(console, focus, {.keyLine = table.KeyLine(), .help = table.Help()}, own, table.letters));
}

/// As ReadCommandKey, but passes over the keys the screen does not take: they redraw nothing.
template <class Action, std::size_t N>
const ScreenKey<Action>& ReadTakenKey(Console& console, FocusRows focus, const KeyTable<Action, N>& table,
                                      std::span<const OwnKey> own = {}) {
  for (;;) {
    if (const ScreenKey<Action>* key = ReadCommandKey(console, focus, table, own)) return *key;
  }
}

/// True when the mouse event `mouse` points at `text` printed from screen (row, column).
constexpr bool PointsAt(const Key& mouse, int row, int column, std::string_view text) {
  return mouse.row == row && mouse.column >= column && mouse.column < column + static_cast<int>(text.size());
}

/// Publishes `focus` and `hints` and waits for the next key, taken whole: digits are not
/// dropped and nothing is reduced, for typing; the mouse is passed over.
Key ReadWholeKey(Console& console, FocusRows focus, std::span<const KeyHint> hints);

/// Which keys open the help window while keys are read whole.
enum class TypedHelp {
  F1,            ///< F1 or Ctrl+G: a typed "?" is text (names, the find prompt)
  F1OrQuestion,  ///< F1 or a typed "?", as on the command screens (the value prompt)
};

/// As ReadWholeKey, but the help keys open the help window on `hints.help` (with the
/// command-letter lines where "?" opens it too) and the wait goes on when it closes.
Key ReadWholeKey(Console& console, FocusRows focus, ScreenHints hints, TypedHelp help);

/// A key read whole, and the row of the screen's table that its command is (null: none).
template <class Action>
struct TypedKey {
  Key key;
  const ScreenKey<Action>* row;
};

/// Publishes `focus` and the keys of `table` and waits for the next key that is not pasted, taken
/// whole as ReadWholeKey(help) takes it, with its row: a dropped digit's is that of Other, and so
/// is a letter's where the table's letters are text.
template <class Action, std::size_t N>
TypedKey<Action> ReadTypedKey(Console& console, FocusRows focus, const KeyTable<Action, N>& table, TypedHelp help) {
  for (;;) {
    const Key key = ReadWholeKey(console, focus, {.keyLine = table.KeyLine(), .help = table.Help()}, help);
    if (key.pasted) continue;  // pasted text is never typed into a prompt
    return {.key = key, .row = table.Find(CommandOfKey(key, {}, table.letters).value_or(Command::Other))};
  }
}

/// Publishes `focus`, keeping the keys of the screen below, and waits up to `milliseconds`
/// for a key without taking it: true when one is waiting.
bool PauseWithin(Console& console, FocusRows focus, int milliseconds);

/// Publishes `focus` with the key line "any key: continue" and waits for a key press:
/// any key, digits included, and never pasted text.
void WaitForAnyKey(Console& console, FocusRows focus);

/// Publishes what WaitForAnyKey would and puts the screen on the terminal now, without waiting: for a
/// screen that stays up while work is done before its key is read.
void ShowBeforeAnyKey(Console& console, FocusRows focus);

}  // namespace kest
