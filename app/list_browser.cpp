#include "app/list_browser.h"

#include <algorithm>
#include <string>

#include "editor/clipboard.h"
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

/// Characters of a name shown in the list.
constexpr int kShownNameLength = 17;

constexpr int ScreenRowOfSlot(int rowSlot) { return 2 * rowSlot + 1; }

constexpr KeyHint kListKeys[] = {
    {.key = "arrows", .does = "move"}, {.key = "Enter", .does = "edit"}, {.key = "c", .does = "copy"},
    {.key = "p", .does = "paste"},     {.key = "Esc", .does = "leave"},
};

/// What a list command does.
enum class ListAction { Copy, Paste, Move, Leave, Edit };

struct ListCommand {
  std::uint8_t command;
  ListAction action;
};
constexpr ListCommand kListCommands[] = {
    {.command = 'c', .action = ListAction::Copy},
    {.command = 'p', .action = ListAction::Paste},
    {.command = command::Insert, .action = ListAction::Paste},
    {.command = command::Down, .action = ListAction::Move},
    {.command = command::Up, .action = ListAction::Move},
    {.command = command::Left, .action = ListAction::Move},
    {.command = command::Right, .action = ListAction::Move},
    {.command = command::Escape, .action = ListAction::Leave},
    {.command = command::Enter, .action = ListAction::Edit},
};

/// Waits for a key the list acts on; every other key is ignored without a redraw.
const ListCommand& ReadListCommand(Keyboard& keyboard) {
  for (;;) {
    const std::uint8_t command = ReadCommandKey(keyboard);
    for (const ListCommand& known : kListCommands) {
      if (known.command == command) return known;
    }
  }
}

void GoToFirstUnit(ListPosition& position) { position = ListPosition{}; }

void GoToLastUnit(ListPosition& position, const ListLayout& layout) {
  position.CurrentUnit = layout.unitCount;
  position.FirstVisibleColumn = layout.lastPage;
  position.ColumnSlot = layout.columns - layout.lastPage + 1;
  position.RowSlot = layout.lastRows;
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
  // In this order, each at most once: a move changes at most one slot by one step.
  if (position.CurrentUnit > layout.unitCount) GoToLastUnit(position, layout);
  if (position.CurrentUnit < 1) GoToFirstUnit(position);
  if (position.RowSlot > kListRows) {
    ++position.ColumnSlot;
    position.RowSlot = 1;
  }
  if (position.RowSlot < 1) {
    --position.ColumnSlot;
    position.RowSlot = kListRows;
  }
  if (position.ColumnSlot > kListPositions) {
    position.FirstVisibleColumn = std::min(position.FirstVisibleColumn + 1, layout.lastPage);
    position.ColumnSlot = kListPositions;
  }
  if (position.ColumnSlot < 1) {
    --position.FirstVisibleColumn;
    position.ColumnSlot = 1;
  }
}

void MoveInList(ListPosition& position, const ListLayout& layout, std::uint8_t command) {
  switch (command) {
    case command::Down:
      if (position.CurrentUnit < layout.unitCount) {
        ++position.CurrentUnit;
        ++position.RowSlot;
      } else {
        GoToFirstUnit(position);
      }
      break;
    case command::Up:
      if (position.CurrentUnit > 1) {
        --position.CurrentUnit;
        --position.RowSlot;
      } else {
        GoToLastUnit(position, layout);
      }
      break;
    case command::Left:
      position.CurrentUnit -= kListRows;
      --position.ColumnSlot;
      break;
    case command::Right:
      position.CurrentUnit += kListRows;  // past the last unit, the normalisation moves it back
      ++position.ColumnSlot;
      break;
    default:
      break;
  }
}

void DrawUnitList(TextScreen& screen, const UnitTable& units, const ListPosition& position,
                  const ListLayout& layout) {
  const int first = position.FirstVisibleColumn;
  if (first == layout.lastPage) {
    // The last list column may be short: clear what an earlier page left below it.
    const ScreenPosition& place = kScreenPositions[layout.columns - first];
    DrawWindow(screen, windows::ListLastPageCover(ScreenRowOfSlot(layout.lastRows) + 1, place.firstColumn,
                                                  place.lastColumn));
  }
  const int last = std::min(first + kListPositions - 1, layout.columns);
  for (int column = first; column <= last; ++column) {
    const int screenColumn = kScreenPositions[column - first].firstColumn;
    const int firstUnit = kListRows * (column - 1) + 1;
    const int lastUnit = std::min(kListRows * column, layout.unitCount);
    for (int unit = firstUnit; unit <= lastUnit; ++unit) {
      screen.SetCursor(ScreenRowOfSlot(unit - firstUnit + 1), screenColumn);
      screen.SetForeground(unit == position.CurrentUnit ? colours::Highlight : colours::Text);
      // A name shorter than 17 (an empty pasted one) still covers the old name.
      std::string shown = UnitAt(units, unit).Name.substr(0, kShownNameLength);
      shown.resize(kShownNameLength, '\0');
      screen.Print(shown);
    }
  }
}

void ListBrowser(Console& console, Session& session) {
  const ListLayout layout = LayoutOf(UnitCount(session.units));
  ListPosition& position = session.position;
  for (;;) {
    NormalisePosition(position, layout);
    DrawUnitList(console.screen, session.units, position, layout);
    const int row = ScreenRowOfSlot(position.RowSlot);
    console.notes.Publish({.top = row, .bottom = row, .row = row}, kListKeys);
    const ListCommand& command = ReadListCommand(console.keyboard);
    switch (command.action) {
      case ListAction::Copy:
        CopyUnit(console, session.units, position.CurrentUnit, session.ClipboardSlot);
        DrawWindow(console.screen, windows::ListClipCover);
        break;
      case ListAction::Paste:
        PasteUnit(console, session.ClipboardSlot, session.units, position.CurrentUnit, session.ModifiedFlag);
        DrawWindow(console.screen, windows::ListClipCover);
        break;
      case ListAction::Move:
        MoveInList(position, layout, command.command);
        break;
      case ListAction::Leave:
        if (LeaveSequence(console, session) == LeaveResult::Quit) return;
        break;
      case ListAction::Edit:
        UnitEditor(console, session.units, position.CurrentUnit, session.FieldCursor, session.ModifiedFlag,
                   session.ClipboardSlot);
        break;
    }
  }
}

}  // namespace kest
