#include "app/list_browser.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "editor/clipboard.h"
#include "app/changes_window.h"
#include "app/find_prompt.h"
#include "app/go_to_prompt.h"
#include "app/leave_prompts.h"
#include "editor/unit_editor.h"
#include "screen/command_key.h"
#include "screen/colour_roles.h"
#include "screen/draw_window.h"

namespace kest {
namespace {

/// Screen columns of the four list positions; a position ends where the next begins.
struct ScreenPosition {
  int firstColumn;
  int lastColumn;
};
constexpr ScreenPosition kScreenPositions[kListPositions] = {
    {.firstColumn = 3, .lastColumn = 19},
    {.firstColumn = 20, .lastColumn = 39},
    {.firstColumn = 40, .lastColumn = 59},
    {.firstColumn = 60, .lastColumn = 79},
};

/// The blank cell beside each position's names that marks a changed unit, and the mark,
/// which points at its name.
struct MarkCell {
  int column;
  char mark;
};
constexpr MarkCell kMarkCells[kListPositions] = {
    {.column = 2, .mark = '\x10'},
    {.column = 37, .mark = '\x11'},
    {.column = 39, .mark = '\x10'},
    {.column = 59, .mark = '\x10'},
};

/// Characters of a name shown in the list.
constexpr int kShownNameLength = 17;

constexpr int ScreenRowOfSlot(int rowSlot) { return 2 * rowSlot + 1; }

/// What a list command does.
enum class ListAction { Move, Edit, Copy, Paste, Undo, Redo, Changes, Find, FindAgain, GoTo, Leave, Point, Wheel };

constexpr auto kListKeys = KeysOf<ListAction>({
    {.command = Command::Up, .action = ListAction::Move, .hint = {.key = "arrows", .does = "move"}},
    {.command = Command::Down, .action = ListAction::Move},
    {.command = Command::Left, .action = ListAction::Move},
    {.command = Command::Right, .action = ListAction::Move},
    {.command = Command::Enter, .action = ListAction::Edit, .hint = {.key = "Enter", .does = "edit"}},
    {.command = Command::Copy, .action = ListAction::Copy, .hint = {.key = "c", .does = "copy"}},
    {.command = Command::Paste, .action = ListAction::Paste, .hint = {.key = "p", .does = "paste"}},
    {.command = Command::Insert, .action = ListAction::Paste},
    {.command = Command::Undo, .action = ListAction::Undo, .hint = {.key = "u", .does = "undo"}},
    {.command = Command::Redo, .action = ListAction::Redo, .hint = {.key = "^Y", .does = "redo"}},
    {.command = Command::Changes, .action = ListAction::Changes, .hint = {.key = "=", .does = "changes"}},
    // The key line has no room for these: the help names them.
    {.command = Command::Find, .action = ListAction::Find, .hint = {.key = "/", .does = "find a name or values"}, .helpOnly = true},
    {.command = Command::FindNext, .action = ListAction::FindAgain,
     .hint = {.key = "n/N", .does = "find the next/previous"}, .helpOnly = true},
    {.command = Command::FindPrevious, .action = ListAction::FindAgain},
    {.command = Command::Digit0, .action = ListAction::GoTo, .hint = {.key = "0-9", .does = "go to a unit by its number"},
     .helpOnly = true},
    {.command = Command::Digit1, .action = ListAction::GoTo}, {.command = Command::Digit2, .action = ListAction::GoTo},
    {.command = Command::Digit3, .action = ListAction::GoTo}, {.command = Command::Digit4, .action = ListAction::GoTo},
    {.command = Command::Digit5, .action = ListAction::GoTo}, {.command = Command::Digit6, .action = ListAction::GoTo},
    {.command = Command::Digit7, .action = ListAction::GoTo}, {.command = Command::Digit8, .action = ListAction::GoTo},
    {.command = Command::Digit9, .action = ListAction::GoTo},
    {.command = Command::Home, .action = ListAction::Move, .hint = {.key = "Home/End", .does = "first/last unit"},
     .helpOnly = true},
    {.command = Command::End, .action = ListAction::Move},
    {.command = Command::PageUp, .action = ListAction::Move,
     .hint = {.key = "PgUp/PgDn", .does = "92 units back/on (a screen)"}, .helpOnly = true},
    {.command = Command::PageDown, .action = ListAction::Move},
    {.command = Command::Escape, .action = ListAction::Leave, .hint = {.key = "Esc", .does = "leave"}},
    {.command = Command::Click, .action = ListAction::Point},
    {.command = Command::DoubleClick, .action = ListAction::Point},
    {.command = Command::WheelUp, .action = ListAction::Wheel},
    {.command = Command::WheelDown, .action = ListAction::Wheel},
});

/// The digits, which open the go-to prompt here; on the other screens they are dropped.
constexpr OwnKey kListDigits[] = {
    {.key = Key::Ordinary('0'), .command = Command::Digit0}, {.key = Key::Ordinary('1'), .command = Command::Digit1},
    {.key = Key::Ordinary('2'), .command = Command::Digit2}, {.key = Key::Ordinary('3'), .command = Command::Digit3},
    {.key = Key::Ordinary('4'), .command = Command::Digit4}, {.key = Key::Ordinary('5'), .command = Command::Digit5},
    {.key = Key::Ordinary('6'), .command = Command::Digit6}, {.key = Key::Ordinary('7'), .command = Command::Digit7},
    {.key = Key::Ordinary('8'), .command = Command::Digit8}, {.key = Key::Ordinary('9'), .command = Command::Digit9},
};

/// Units one notch of the wheel moves the highlight.
constexpr int kWheelUnits = 3;

void GoToFirstUnit(ListPosition& position) { position = ListPosition{}; }

void GoToLastUnit(ListPosition& position, const ListLayout& layout) {
  position = ListPosition(layout.unitCount, layout.lastPage);
}

}  // namespace

ListLayout LayoutOf(int unitCount) {
  const int columns = (unitCount + kListRows - 1) / kListRows;
  return {.unitCount = unitCount,
          .columns = columns,
          .lastRows = unitCount - kListRows * (columns - 1),
          .lastPage = std::max(1, columns - (kListPositions - 1))};
}

void NormalisePosition(ListPosition& position, const ListLayout& layout) {
  if (position.CurrentUnit() > layout.unitCount) GoToLastUnit(position, layout);
  if (position.FirstVisibleColumn() > layout.lastPage) GoToUnit(position, layout, position.CurrentUnit());
}

void GoToUnit(ListPosition& position, const ListLayout& layout, int unit) {
  const int column = (unit - 1) / kListRows + 1;
  // Walking there by Up or Down scrolls a column at a time, only while the unit is off the screen.
  int first = std::min(position.FirstVisibleColumn(), layout.lastPage);
  if (column < first) first = column;
  if (column > first + kListPositions - 1) first = std::min(column - (kListPositions - 1), layout.lastPage);
  position = ListPosition(unit, first);
}

bool PointAtUnit(ListPosition& position, const ListLayout& layout, int row, int column) {
  if (row < ScreenRowOfSlot(1) || row > ScreenRowOfSlot(kListRows) || (row - ScreenRowOfSlot(1)) % 2 != 0) return false;
  for (int slot = 1; slot <= kListPositions; ++slot) {
    const ScreenPosition& place = kScreenPositions[slot - 1];
    if (column < place.firstColumn || column > place.lastColumn) continue;
    const int rowSlot = (row - ScreenRowOfSlot(1)) / 2 + 1;
    const int unit = kListRows * (position.FirstVisibleColumn() + slot - 2) + rowSlot;
    if (unit > layout.unitCount) return false;
    position = ListPosition(unit, position.FirstVisibleColumn());
    return true;
  }
  return false;
}

void TurnWheel(ListPosition& position, const ListLayout& layout, Command command) {
  // The wheel stops at either end: it never wraps round as the arrows do.
  for (int step = 0; step < kWheelUnits; ++step) {
    if (command == Command::WheelUp ? position.CurrentUnit() == 1 : position.CurrentUnit() == layout.unitCount) return;
    MoveInList(position, layout, command == Command::WheelUp ? Command::Up : Command::Down);
  }
}

void MoveInList(ListPosition& position, const ListLayout& layout, Command command) {
  const int unit = position.CurrentUnit();
  // Each move goes to its unit as the arrows walk there, scrolling only as far as needed; Up and
  // Down wrap round at the ends, Left and Right stop at the first and the last unit.
  switch (command) {
    case Command::Home:
      GoToUnit(position, layout, 1);
      break;
    case Command::End:
      GoToUnit(position, layout, layout.unitCount);
      break;
    case Command::PageUp:
      GoToUnit(position, layout, std::max(unit - kListPageUnits, 1));
      break;
    case Command::PageDown:
      GoToUnit(position, layout, std::min(unit + kListPageUnits, layout.unitCount));
      break;
    case Command::Down:
      if (unit < layout.unitCount) {
        GoToUnit(position, layout, unit + 1);
      } else {
        GoToFirstUnit(position);
      }
      break;
    case Command::Up:
      if (unit > 1) {
        GoToUnit(position, layout, unit - 1);
      } else {
        GoToLastUnit(position, layout);
      }
      break;
    case Command::Left:
      if (unit > kListRows) {
        GoToUnit(position, layout, unit - kListRows);
      } else {
        GoToFirstUnit(position);
      }
      break;
    case Command::Right:
      if (unit + kListRows <= layout.unitCount) {
        GoToUnit(position, layout, unit + kListRows);
      } else {
        GoToLastUnit(position, layout);
      }
      break;
    default:
      break;
  }
}

void DrawUnitList(TextScreen& screen, const UnitTable& units, const ListPosition& position,
                  const ListLayout& layout) {
  const int first = position.FirstVisibleColumn();
  if (first == layout.lastPage) {
    // The last list column may be short: clear what an earlier page left below it.
    const ScreenPosition& place = kScreenPositions[layout.columns - first];
    DrawWindow(screen, window_specs::ListLastPageCover(ScreenRowOfSlot(layout.lastRows) + 1, place.firstColumn,
                                                  place.lastColumn));
  }
  const int last = std::min(first + kListPositions - 1, layout.columns);
  for (int column = first; column <= last; ++column) {
    const int screenColumn = kScreenPositions[column - first].firstColumn;
    const int firstUnit = kListRows * (column - 1) + 1;
    const int lastUnit = std::min(kListRows * column, layout.unitCount);
    for (int unit = firstUnit; unit <= lastUnit; ++unit) {
      screen.SetCursor(ScreenRowOfSlot(unit - firstUnit + 1), screenColumn);
      screen.SetForeground(unit == position.CurrentUnit() ? colours::Highlight : colours::Text);
      // A name shorter than 17 (an empty pasted one) still covers the old name.
      const std::string_view shown = std::string_view(UnitAt(units, unit).Name).substr(0, kShownNameLength);
      screen.Print(shown);
      screen.PrintRepeated('\0', kShownNameLength - static_cast<int>(shown.size()));
    }
  }
}


void DrawChangeMarks(TextScreen& screen, const UnitHistory& history, const ListPosition& position,
                     const ListLayout& layout) {
  for (int slot = 1; slot <= kListPositions; ++slot) {
    const MarkCell& cell = kMarkCells[slot - 1];
    const int column = position.FirstVisibleColumn() + slot - 1;
    for (int rowSlot = 1; rowSlot <= kListRows; ++rowSlot) {
      const int row = ScreenRowOfSlot(rowSlot);
      const int unit = kListRows * (column - 1) + rowSlot;
      const bool changed =
          column <= layout.columns && unit <= layout.unitCount && SavedRecordOf(history, unit) != nullptr;
      const bool marked = screen.CodeAt(row, cell.column) == static_cast<std::uint8_t>(cell.mark);
      if (changed == marked) continue;
      screen.SetCursor(row, cell.column);
      screen.SetForeground(changed ? colours::ChangeMark : colours::Text);
      screen.PrintRepeated(changed ? cell.mark : ' ', 1);
    }
  }
}

namespace {

/// The editor on the highlighted unit; back in the list, the unit it ended on is highlighted.
void OpenEditor(Console& console, Session& session, const ListLayout& layout) {
  // Page turns and undos there open other units: the list follows at once, so the
  // highlight, and the unit the key line names, are whole at every key.
  IgnoreResult(UnitEditor(console, session.units, session.position.CurrentUnit(), session.FieldCursor, session.history,
                          session.ClipboardSlot, [&](int unit) { GoToUnit(session.position, layout, unit); },
                          session.openedReadOnly),
               "the list has followed every unit turned to");
}

/// True for the list's actions that change units: opened read-only they are refused.
bool Changes(ListAction action) {
  return action == ListAction::Paste || action == ListAction::Undo || action == ListAction::Redo;
}

/// Draws the names and the change marks as they stand.
void DrawList(TextScreen& screen, const Session& session, const ListLayout& layout) {
  DrawUnitList(screen, session.units, session.position, layout);
  DrawChangeMarks(screen, session.history, session.position, layout);
}

/// The next command the list takes; a click where no unit stands is passed over like any key
/// the list does not take, and one on a unit has highlighted it.
const ScreenKey<ListAction>& ReadListCommand(Console& console, Session& session, const ListLayout& layout) {
  const int row = ScreenRowOfSlot(session.position.RowSlot());
  const FocusRows focus{.top = row, .bottom = row, .row = row};
  const ScreenKey<ListAction>* taken = nullptr;
  do {
    taken = &ReadTakenKey(console, focus, kListKeys, kListDigits);
  } while (taken->action == ListAction::Point &&
           !PointAtUnit(session.position, layout, console.mouse.row, console.mouse.column));
  return *taken;
}

/// The changes window; Enter there goes to the change, into the editor on its field when it names one.
void GoToChange(Console& console, Session& session, const ListLayout& layout) {
  const std::optional<ChangePlace> place = ShowChanges(console, session);
  if (!place) return;
  GoToUnit(session.position, layout, place->unit);
  if (place->fieldCursor == 0) return;
  // The list shows the unit first, as it does under any open editor.
  DrawList(console.screen, session, layout);
  session.FieldCursor = place->fieldCursor;
  OpenEditor(console, session, layout);
}

/// "/" asks for a name or values; n and N look for the last find again, and ask when nothing was
/// looked for yet or nothing more matches.
void Find(Console& console, Session& session, const ListLayout& layout, const ScreenKey<ListAction>& command,
          FindHistory& finds) {
  const FindAsk ask = command.action == ListAction::Find           ? FindAsk::Prompt
                      : command.command == Command::FindPrevious ? FindAsk::Previous
                                                                 : FindAsk::Next;
  const std::optional<int> found = FindFromList(console, session.units, session.position.CurrentUnit(), finds, ask);
  if (found) GoToUnit(session.position, layout, *found);
}

/// Whether the list goes on after a command.
enum class ListGoesOn { Yes, Quit };

/// Acts on one command of the list; `finds` are the finds of this run.
ListGoesOn ActOnCommand(Console& console, Session& session, const ListLayout& layout,
                        const ScreenKey<ListAction>& command, FindHistory& finds) {
  ListPosition& position = session.position;
  switch (command.action) {
    case ListAction::Copy:
      CopyUnit(console, session.units, position.CurrentUnit(), session.ClipboardSlot);
      DrawWindow(console.screen, window_specs::ListClipCover);
      break;
    case ListAction::Paste:
      DrawWindow(console.screen,
                 PasteUnit(console, session.ClipboardSlot, session.units, position.CurrentUnit(), session.history)
                     ? window_specs::ListClipCover
                     : window_specs::ListNoteCover);
      break;
    case ListAction::Undo:
    case ListAction::Redo:
      if (const int unit = command.action == ListAction::Undo ? UndoStep(session.history, session.units)
                                                                : RedoStep(session.history, session.units)) {
        GoToUnit(position, layout, unit);
      }
      break;
    case ListAction::Changes:
      GoToChange(console, session, layout);
      break;
    case ListAction::Move:
      MoveInList(position, layout, command.command);
      break;
    case ListAction::Find:
    case ListAction::FindAgain:
      Find(console, session, layout, command, finds);
      break;
    case ListAction::GoTo:
      if (const std::optional<int> unit = GoToPrompt(console, layout.unitCount, DigitOf(command.command))) {
        GoToUnit(position, layout, *unit);
      }
      break;
    case ListAction::Leave:
      if (LeaveSequence(console, session) == LeaveResult::Quit) return ListGoesOn::Quit;
      break;
    case ListAction::Wheel:
      TurnWheel(position, layout, command.command);
      break;
    case ListAction::Point:
      // A click has highlighted the unit under it; a double click opens it too.
      if (command.command != Command::DoubleClick) break;
      DrawUnitList(console.screen, session.units, position, layout);
      [[fallthrough]];
    case ListAction::Edit:
      OpenEditor(console, session, layout);
      break;
  }
  return ListGoesOn::Yes;
}

}  // namespace

void ListBrowser(Console& console, Session& session) {
  const ListLayout layout = LayoutOf(UnitCount(session.units));
  FindHistory finds;  // the finds of this run: n and N repeat the last
  for (;;) {
    NormalisePosition(session.position, layout);
    DrawList(console.screen, session, layout);
    const ScreenKey<ListAction>& command = ReadListCommand(console, session, layout);
    if (session.openedReadOnly && Changes(command.action)) {
      RefuseReadOnlyChange(console);
      DrawWindow(console.screen, window_specs::ListNoteCover);
      continue;
    }
    if (ActOnCommand(console, session, layout, command, finds) == ListGoesOn::Quit) return;
  }
}

}  // namespace kest
