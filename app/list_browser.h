// The unit list: every unit name in list columns of 23, four columns on
// screen at a time, with one unit highlighted. It is the program's main loop.
#pragma once

#include <cstdint>

#include "app/list_position.h"
#include "app/session.h"
#include "console/console.h"
#include "console/text_screen.h"
#include "screen/command_key.h"

namespace kest {

/// How `n` units fall into list columns.
struct ListLayout {
  int unitCount = 1;  ///< n
  int columns = 1;    ///< C = ceil(n / 23)
  int lastRows = 1;   ///< R: units in the last list column, 1 to 23
  int lastPage = 1;   ///< L = max(1, C - 3): FirstVisibleColumn on the last page
};

/// The layout of a list of `unitCount` units (1 to 32766).
[[nodiscard]] ListLayout LayoutOf(int unitCount);

/// Brings a position into a list of this layout: a unit past the last becomes the last, and a
/// first column past the last page scrolls back as far as the unit allows.
void NormalisePosition(ListPosition& position, const ListLayout& layout);

/// Units a Page Up or Page Down moves by: the four list columns of a screen, as four Left or Right.
inline constexpr int kListPageUnits = kListPositions * kListRows;

/// Highlights `unit` as the arrows would have reached it: the list scrolls only as far as needed.
void GoToUnit(ListPosition& position, const ListLayout& layout, int unit);

/// Highlights the unit whose name stands at screen (row, column), in the list
/// columns on screen; false, changing nothing, when no unit stands there.
[[nodiscard]] bool PointAtUnit(ListPosition& position, const ListLayout& layout, int row, int column);

/// Moves the highlight three units up or down for a notch of the wheel (WheelUp or WheelDown), keeping the
/// arrows' rules, and stops at the first and the last unit.
void TurnWheel(ListPosition& position, const ListLayout& layout, Command command);

/// The moves of the list, by the command that asks for them: the arrows, Home, End, Page Up and Page Down.
void MoveInList(ListPosition& position, const ListLayout& layout, Command command);

/// Draws every visible name, the highlighted one in yellow, and on the last
/// page blanks what an earlier page left below the last unit.
void DrawUnitList(TextScreen& screen, const UnitTable& units, const ListPosition& position,
                  const ListLayout& layout);

/// Marks each visible unit that differs from the file as loaded or last saved, in the blank
/// beside its name (columns 2, 37, 39 and 59: before the name, after it in position 2, whose
/// name follows straight on from position 1's), and blanks a mark left from another page.
/// Draws nothing where nothing is or was marked.
void DrawChangeMarks(TextScreen& screen, const UnitHistory& history, const ListPosition& position,
                     const ListLayout& layout);

/// Runs the list until the user confirms leaving; the list background must be drawn already.
void ListBrowser(Console& console, Session& session);

}  // namespace kest
