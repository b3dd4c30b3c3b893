/*
 * Reads a unit number digit by digit in a small window over the list. Each round of the loop draws
 * the number and the note, then waits for one key, which may edit the number, submit it or close
 * the prompt. Both ways out of the loop lead to the same restoring of the screen saved at the
 * start.
 */
#include "app/go_to_prompt.h"

#include <string>
#include <string_view>

#include "screen/colour_roles.h"
#include "screen/command_key.h"
#include "screen/draw_window.h"

namespace kest {
namespace {

constexpr int kTextRow = 24;
constexpr int kLabelColumn = 27;
// One blank after "Go to unit:", whose 11 characters start at column 27: 27 + 11 + 1 = 39.
constexpr int kTextColumn = 39;
constexpr int kNoteRow = 26;
/// Digits of the highest unit number, 32766.
constexpr int kNumberLimit = 5;
/// The note's room: from its column to the frame.
constexpr int kNoteWidth = window_specs::GoToWindow.right - 1 - kLabelColumn;

constexpr KeyHint kGoToKeys[] = {{.key = "0-9", .does = "the unit's number"}, {.key = "Backspace", .does = "erase"},
                                 {.key = "Enter", .does = "go"}, {.key = "Esc", .does = "close"}, kHelpHint};

// Blanks fill the rest of the note's room, so a shorter or empty note wipes the one before. A note
// longer than kNoteWidth would make the count of blanks negative.
void ShowNumber(TextScreen& screen, const std::string& number, std::string_view note) {
  PrintTypedText(screen, kTextRow, kTextColumn, kNumberLimit, number);
  screen.SetCursor(kNoteRow, kLabelColumn);
  screen.Print(note);
  screen.PrintRepeated(' ', kNoteWidth - static_cast<int>(note.size()));
}

}  // namespace

std::optional<int> GoToPrompt(Console& console, int unitCount, int first) {
  TextScreen& screen = console.screen;
  const TextScreen saved = screen;
  DrawWindow(screen, window_specs::GoToWindow);
  screen.SetColours(colours::Text, window_specs::GoToWindow.insideBackground);
  screen.SetCursor(kTextRow, kLabelColumn);
  screen.Print("Go to unit:");
  const FocusRows focus = FocusOn(window_specs::GoToWindow, kTextRow);
  const std::string range = "Units are 1 to " + std::to_string(unitCount) + ".";
  // `first` must be 0 to 9, as adding it to '0' has to give a digit.
  std::string number(1, static_cast<char>('0' + first));
  std::string note;
  std::optional<int> unit;
  for (;;) {
    ShowNumber(screen, number, note);
    const Key key = ReadWholeKey(console, focus, {.keyLine = kGoToKeys, .help = kGoToKeys}, TypedHelp::F1OrQuestion);
    if (key.extended || key.pasted) continue;
    if (key == keys::Escape) break;
    if (key == keys::Enter) {
      // std::stoi throws on an empty text, so that counts as 0 and gets the range note. Leading
      // zeros change nothing ("0145" gives 145), and kNumberLimit keeps the value at 99999 or
      // less, which fits an int.
      const int wanted = number.empty() ? 0 : std::stoi(number);
      if (wanted >= 1 && wanted <= unitCount) {
        unit = wanted;
        break;
      }
      note = range;  // the number stays for correction
      continue;
    }
    if (key == keys::Backspace) {
      if (!number.empty()) number.pop_back();
    } else if (key.code >= '0' && key.code <= '9' && std::ssize(number) < kNumberLimit) {
      number += static_cast<char>(key.code);
    }
    note.clear();
  }
  RestoreScreen(screen, saved);
  return unit;
}

}  // namespace kest
