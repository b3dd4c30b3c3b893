/*
 * Turns pairs of unit records, before and after, into lines of text and runs a scrolling window
 * over them. A change is first cut into ChangeLine entries, which hold only indexes, and these
 * become text when a row is drawn, so a line must be read with the same HistoryStep it was made
 * from. One loop, RunLines, owns the selection and the scrolling and asks for its lines through a
 * callback, which lets it serve both field changes and the conflicts of a merge. The key table
 * passed in decides whether Enter can leave the window with a place to go to.
 */
#include "app/changes_window.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "app/save_failure.h"
#include "editor/form_fields.h"
#include "equipment/shown_values.h"
#include "screen/colour_roles.h"
#include "screen/command_key.h"
#include "screen/draw_window.h"

namespace kest {
namespace {

constexpr const WindowSpec& kChangesWindow = window_specs::ChangesWindow;
// The rows depend on each other: the note takes the row after the heading, and 38 lines from row 7
// end at row 44, just above the closing text on row 45. Changing one means checking the others.
constexpr int kHeadingRow = 5;
constexpr int kFirstLineRow = 7;
constexpr int kShownLines = 38;
constexpr int kClosingRow = 45;
constexpr int kTextColumn = 9;
constexpr int kTextWidth = 64;
// The blank after \x1A also ends the hex escape, which would otherwise take in any hex digit that
// followed it.
constexpr std::string_view kArrow = " \x1A ";

/// What a key of the window does.
enum class ChangesAction { Up, Down, Go, Close };

// Down has no hint of its own because the hint on Up names both keys.
constexpr auto kChangesKeys = KeysOf<ChangesAction>({
    {.command = Command::Up, .action = ChangesAction::Up, .hint = {.key = "Up/Down", .does = "scroll"}},
    {.command = Command::Down, .action = ChangesAction::Down},
    {.command = Command::Enter, .action = ChangesAction::Go, .hint = {.key = "Enter", .does = "go to"}},
    {.command = Command::Escape, .action = ChangesAction::Close, .hint = {.key = "Esc", .does = "close"}},
});
/// Over a kept copy nothing is restored yet, so there is no unit to go to.
constexpr auto kCopyChangesKeys = KeysOf<ChangesAction>({
    {.command = Command::Up, .action = ChangesAction::Up, .hint = {.key = "Up/Down", .does = "scroll"}},
    {.command = Command::Down, .action = ChangesAction::Down},
    {.command = Command::Escape, .action = ChangesAction::Close, .hint = {.key = "Esc", .does = "back"}},
});

/// The name as the form shows it: without its NULs.
std::string ShownName(std::string name) {
  // `name` is a copy, so the unit's own name keeps its padding.
  StripTrailingNuls(name);
  return name;
}

/// The form's field that shows `field`: its FieldCursor number.
int FieldCursorOf(const UnitField& field) {
  // Compares addresses, not contents: `field` must be the element of kUnitFields itself, as a copy
  // would never be found. 0 means no form field shows it, which a ChangePlace reads as the unit in
  // the list.
  const auto found = std::ranges::find(kFormFields, &field, &FormField::unitField);
  return found == std::end(kFormFields) ? 0 : found->number;
}

// Makes the text exactly 64 characters, so that printing it also wipes whatever a longer line left
// in the row. "Unit 1  Unit 1" has 14 characters and gets 50 blanks; a text over 64 loses its end.
std::string Fitted(std::string text) {
  if (std::ssize(text) > kTextWidth) text.resize(kTextWidth);
  text.resize(kTextWidth, ' ');
  return text;
}


const RawByteField* RawByteNamed(std::string_view field) {
  // The name must match in full; nullptr tells callers that the field is not a raw byte.
  const auto* raw = std::ranges::find(kRawByteFields, field, &RawByteField::name);
  return raw == std::end(kRawByteFields) ? nullptr : raw;
}

/// True when `line` shows the merge's `field` of its unit.
bool ShowsField(const ChangeLine& line, std::string_view field) {
  switch (line.kind) {
    case ChangeLineKind::Unit:
      return false;
    case ChangeLineKind::Name:
      return field == "name";
    case ChangeLineKind::Value:
      // Both sides are addresses in kUnitFields. A name that FindUnitField does not know gives
      // null, which equals no element, so the line is not matched.
      return FindUnitField(field) == &kUnitFields[line.index];
    case ChangeLineKind::RawByte:
      return RawByteNamed(field) == &kRawByteFields[line.index];
  }
  return false;
}

/// What the window shows and how it is left.
struct ChangesView {
  // The changes and the conflicts are only referred to, so the caller must keep them alive until
  // the window closes; the texts are the view's own.
  const HistoryStep& changes;
  std::span<const MergeConflict> bothChanged;
  std::string heading;
  std::string note;  ///< the row below the heading
  std::string closing;
};

/// One line as the window shows it, and where Enter on it goes.
struct ShownLine {
  std::string text;
  bool unitLine = false;  ///< a unit's heading, in the mark's colour
  ChangePlace place{};
};

/// Line `index` of a window, or nothing past its last line: made only when asked for, so that a window
/// over many changes builds only the lines it shows.
using LineAt = std::function<std::optional<ShownLine>(int index)>;

// Redraws the heading, the note and all 38 rows on each call, so no state of the previous drawing
// has to be tracked.
void DrawChanges(TextScreen& screen, const ChangesView& view, const LineAt& lineAt, int first, int selected) {
  screen.SetColours(colours::Text, Blue);
  screen.SetCursor(kHeadingRow, kTextColumn);
  screen.Print(Fitted(view.heading));
  screen.SetCursor(kHeadingRow + 1, kTextColumn);
  screen.Print(Fitted(view.note));
  for (int row = 0; row < kShownLines; ++row) {
    const int index = first + row;
    // Past the last line this is empty, and the row is printed as blanks.
    const std::optional<ShownLine> line = lineAt(index);
    // Being selected comes first: a unit's heading under the selection has the highlight colour,
    // not the mark's.
    screen.SetForeground(index == selected ? colours::Highlight
                         : line && line->unitLine ? colours::ChangeMark
                                                  : colours::Text);
    screen.SetCursor(kFirstLineRow + row, kTextColumn);
    screen.Print(Fitted(line ? line->text : std::string()));
  }
  // The last row drawn may have been the selected one, so the colour is set back before the
  // closing text.
  screen.SetForeground(colours::Text);
  screen.SetCursor(kClosingRow, kTextColumn);
  screen.Print(Fitted(view.closing));
}

/// The lines of some changes, made a changed unit at a time as far as they are asked for.
struct ChangeLineList {
  // Lines are only ever appended, so an index keeps meaning the same line while the list grows.
  const HistoryStep& changes;
  std::vector<ChangeLine> lines;
  std::size_t nextChange = 0;  ///< the first change whose lines are not yet made
};

/// Appends the lines of change `change`: its unit, then its changed fields in form order.
void AppendLinesOf(const HistoryStep& changes, int change, std::vector<ChangeLine>& lines) {
  const UnitChange& unitChange = changes[static_cast<std::size_t>(change)];
  const int unit = unitChange.unit;
  const Unit before = SplitRecord(unitChange.before);
  const Unit after = SplitRecord(unitChange.after);
  // Pushed without any comparison, so each change gives at least one line, even where no field is
  // found to differ.
  lines.push_back({.unit = unit, .kind = ChangeLineKind::Unit, .change = change});
  if (before.Name != after.Name) lines.push_back({.unit = unit, .kind = ChangeLineKind::Name, .change = change});
  for (int i = 0; i < std::ssize(kUnitFields); ++i) {
    // One entry can cover more than one stored value: a new release month and year together make
    // the single line "Release Date: 0. 0 -> 6.41".
    if (!SameShownValue(kUnitFields[i], before.Stats, after.Stats)) {
      lines.push_back({.unit = unit, .kind = ChangeLineKind::Value, .index = i, .change = change});
    }
  }
  for (int i = 0; i < std::ssize(kRawByteFields); ++i) {
    // The index and the member access bind tighter than .*, so this reads the byte that entry `i`
    // points to in each unit.
    if (before.*kRawByteFields[i].byte != after.*kRawByteFields[i].byte) {
      lines.push_back({.unit = unit, .kind = ChangeLineKind::RawByte, .index = i, .change = change});
    }
  }
}

/// Line `index` of `list`, its lines made up to it first; nullptr past the last.
const ChangeLine* ReachLine(ChangeLineList& list, int index) {
  // Makes whole changes until the index is covered or none are left. With two lines a unit, index
  // 37, the last row of the first page, needs 19 units made, however many more have changed.
  while (index >= std::ssize(list.lines) && list.nextChange < list.changes.size()) {
    AppendLinesOf(list.changes, static_cast<int>(list.nextChange++), list.lines);
  }
  // The pointer is good only until the next call that appends, since the vector may then move its
  // lines. A negative index makes nothing and gives nullptr.
  return index >= 0 && index < std::ssize(list.lines) ? &list.lines[static_cast<std::size_t>(index)] : nullptr;
}

/// `line` of `view`'s changes as the window shows it, going to its unit, or its field on the form.
ShownLine ShownLineOf(const ChangesView& view, const ChangeLine& line) {
  // Name is field 1 of the form and a value has its field's number, such as 17 for Cost. Unit
  // lines and raw bytes, which no form shows, get 0 and so lead to the unit in the list.
  return {.text = ChangeLineText(line, view.changes, view.bothChanged),
          .unitLine = line.kind == ChangeLineKind::Unit,
          .place = {.unit = line.unit,
                    .fieldCursor = line.kind == ChangeLineKind::Name    ? 1
                                   : line.kind == ChangeLineKind::Value ? FieldCursorOf(kUnitFields[line.index])
                                                                        : 0}};
}

/// Runs the window on `view` and the lines `lineAt` gives with `keys` until Escape, or Enter on a line: its place.
template <std::size_t N>
std::optional<ChangePlace> RunLines(Console& console, const ChangesView& view, const LineAt& lineAt,
                                    const KeyTable<ChangesAction, N>& keys) {
  DrawWindow(console.screen, kChangesWindow);
  int first = 0;
  int selected = 0;
  std::optional<ChangePlace> place;
  for (bool open = true; open;) {
    // Moves the page only as far as needed to keep the selection on it. With `selected` at 45 the
    // lowest `first` is 45 - 38 + 1 = 8, so indexes 8 to 45 are shown; going up, the page stays
    // until the selection passes its top. `selected` is never negative, so the lower bound cannot
    // exceed the upper one, as clamp requires.
    first = std::clamp(first, std::max(0, selected - kShownLines + 1), selected);
    DrawChanges(console.screen, view, lineAt, first, selected);
    // The focus follows the selected line: index 45 on a page starting at 8 is row 7 + 37 = 44.
    const int row = kFirstLineRow + std::min(selected - first, kShownLines - 1);
    switch (ReadTakenKey(console, FocusOn(kChangesWindow, row), keys).action) {
      case ChangesAction::Up:
        selected = std::max(selected - 1, 0);
        break;
      case ChangesAction::Down:
        // Asking for the next line both makes it, if need be, and tells whether there is one, so
        // the loop needs no total. On the last line, or with no lines, the selection stays.
        if (lineAt(selected + 1)) ++selected;
        break;
      case ChangesAction::Go:
        // With no lines there is nothing to go to: Enter is ignored and the window stays open.
        if (const std::optional<ShownLine> line = lineAt(selected)) {
          place = line->place;
          open = false;
        }
        break;
      case ChangesAction::Close:
        open = false;
        break;
    }
  }
  // Reached by both ways out, so the caller gets the area covered whether or not a place is
  // returned.
  DrawWindow(console.screen, window_specs::ChangesCover);
  return place;
}

/// Runs the window on `view`'s changes with `keys`.
template <std::size_t N>
std::optional<ChangePlace> RunChanges(Console& console, const ChangesView& view,
                                      const KeyTable<ChangesAction, N>& keys) {
  // Lives as long as the window, so each change is cut into lines once and scrolling back reuses
  // them. The callback holds it by reference and is used only inside RunLines.
  ChangeLineList list{.changes = view.changes};
  return RunLines(console, view,
                  [&](int index) -> std::optional<ShownLine> {
                    const ChangeLine* line = ReachLine(list, index);
                    if (!line) return std::nullopt;
                    // Copies the text and the place out at once, before another request can move
                    // the line that `line` points to.
                    return ShownLineOf(view, *line);
                  },
                  keys);
}

/// After a merge Enter opens what it brought in.
constexpr auto kMergeKeptKeys = KeysOf<ChangesAction>({
    {.command = Command::Up, .action = ChangesAction::Up, .hint = {.key = "Up/Down", .does = "scroll"}},
    {.command = Command::Down, .action = ChangesAction::Down},
    {.command = Command::Enter, .action = ChangesAction::Go, .hint = {.key = "Enter", .does = "what was taken"}},
    {.command = Command::Escape, .action = ChangesAction::Close, .hint = {.key = "Esc", .does = "close"}},
});

/// A merge's value of `field` in `unit` as the form shows it: a name without its NULs, a value in its picture.
std::string ShownMergeValue(std::string_view field, const Unit& unit) {
  // The name is handled first, then form fields, then raw bytes; a field that is none of these
  // gives an empty text.
  if (field == "name") return '"' + ShownName(unit.Name) + '"';
  if (const UnitField* shown = FindUnitField(field)) return std::string(TrimBlanks(ShownText(*shown, unit.Stats)));
  if (const RawByteField* raw = RawByteNamed(field)) return std::to_string(unit.*raw->byte);
  return {};
}

}  // namespace

HistoryStep UnsavedChanges(const UnitHistory& history, const UnitTable& units) {
  HistoryStep changes;
  for (const auto& [unit, record] : history.savedRecords) {
    // The unit as it is now is packed back into a record, so the result has the same form as any
    // other HistoryStep and goes through the same line code.
    changes.push_back({.unit = unit, .before = record, .after = BuildRecord(UnitAt(units, unit))});
  }
  return changes;
}

std::vector<ChangeLine> ChangeLines(const HistoryStep& changes) {
  std::vector<ChangeLine> lines;
  // Makes all the lines at once, through the same function the window uses a change at a time, so
  // both give the same lines in the same order.
  for (int change = 0; change < std::ssize(changes); ++change) AppendLinesOf(changes, change, lines);
  return lines;
}

std::string ChangeLineText(const ChangeLine& line, const HistoryStep& changes,
                           std::span<const MergeConflict> bothChanged) {
  // `line.change` is an index into the `changes` the line was made from; with another step it
  // would name the wrong unit or none.
  const UnitChange& change = changes[static_cast<std::size_t>(line.change)];
  const Unit before = SplitRecord(change.before);
  const Unit after = SplitRecord(change.after);
  // A conflict marks a line only when both its unit and its field match, so the same field of
  // another unit stays unmarked.
  const bool both = std::ranges::any_of(bothChanged, [&](const MergeConflict& conflict) {
    return conflict.unit == line.unit && ShowsField(line, conflict.field);
  });
  const std::string mark = both ? "  (both)" : "";
  switch (line.kind) {
    case ChangeLineKind::Unit:
      // The heading uses the name after the change; the old one appears only on the Name line.
      return "Unit " + std::to_string(line.unit) + "  " + ShownName(after.Name);
    case ChangeLineKind::Name:
      return "    Name: " + ShownName(before.Name) + std::string(kArrow) + ShownName(after.Name) + mark;
    case ChangeLineKind::Value: {
      const UnitField& field = kUnitFields[line.index];
      // The values are those the form shows, not the stored numbers: a Cost stored as 5 reads 60.
      // Trimming takes off the blanks around a value, while those inside, as in "0. 0", remain.
      return "    " + std::string(field.label) + ": " + std::string(TrimBlanks(ShownText(field, before.Stats))) +
             std::string(kArrow) + std::string(TrimBlanks(ShownText(field, after.Stats))) + mark;
    }
    case ChangeLineKind::RawByte: {
      const RawByteField& raw = kRawByteFields[line.index];
      // Offsets count from 0 and the label from 1, so the byte at offset 39 is shown as "Byte 40".
      return "    Byte " + std::to_string(raw.offset + 1) + ": " + std::to_string(before.*raw.byte) +
             std::string(kArrow) + std::to_string(after.*raw.byte) + mark;
    }
  }
  return {};
}

std::string FieldLabel(std::string_view field) {
  if (field == "name") return "Name";
  if (const UnitField* shown = FindUnitField(field)) return std::string(shown->label);
  if (const RawByteField* raw = RawByteNamed(field)) return "Byte " + std::to_string(raw->offset + 1);
  // A field unknown to both tables is shown under the name it came with.
  return std::string(field);
}

std::optional<ChangePlace> ShowChanges(Console& console, const Session& session) {
  const int changed = ChangedUnitCount(session.history);
  // Must be a named local: the view only refers to it for as long as the window runs.
  const HistoryStep changes = UnsavedChanges(session.history, session.units);
  return RunChanges(console,
                    {.changes = changes,
                     .heading = changed == 0 ? "No unit differs from the file as loaded or last saved."
                                             : CountedText(static_cast<std::size_t>(changed), "unit differs",
                                                           "units differ") +
                                                   " from the file as loaded or last saved:",
                     .closing = "Up/Down move, Enter goes to the unit or value, Escape closes."},
                    kChangesKeys);
}

void ShowCopyChanges(Console& console, const HistoryStep& changes, std::span<const MergeConflict> bothChanged) {
  // This key table has no Go action, so the window can only be closed and the result, always
  // empty, is dropped.
  RunChanges(console,
             {.changes = changes,
              .bothChanged = bothChanged,
              .heading = changes.empty() ? "Restore would change no unit of the file as it is now."
                                         : "Restore would change " +
                                               CountedText(changes.size(), "unit", "units") +
                                               " of the file as it is now:",
              .note = bothChanged.empty() ? "" : "(both): changed by another program too; the copy's is taken.",
              .closing = "Up/Down move, Escape goes back to the kept copy."},
             kCopyChangesKeys);
}

std::string MergeKeptText(const MergeConflict& conflict, const Unit& kept, const Unit& theirs) {
  // The unit's name is taken from the kept side, even when the name itself is the field in
  // conflict.
  return "Unit " + std::to_string(conflict.unit) + " \"" + ShownName(kept.Name) + "\", " + FieldLabel(conflict.field) +
         ": theirs " + ShownMergeValue(conflict.field, theirs) + ", ours " + ShownMergeValue(conflict.field, kept) +
         " kept";
}

void ShowMergeKept(Console& console, std::span<const MergeConflict> bothChanged, int takenFromTheirs,
                   const HistoryStep& taken, const UnitTable& kept, const UnitTable& theirs) {
  // One line for each conflict, made before the window opens, unlike the changes, whose lines are
  // made on demand.
  std::vector<ShownLine> lines;
  for (const MergeConflict& conflict : bothChanged) {
    // The place only has to exist, so that Enter returns something; its unit is not used
    // afterwards.
    lines.push_back({.text = MergeKeptText(conflict, UnitAt(kept, conflict.unit), UnitAt(theirs, conflict.unit)),
                     .place = {.unit = conflict.unit}});
  }
  const ChangesView view{.changes = taken,
                         .heading = CountedText(bothChanged.size(), "conflict", "conflicts") + ", ours kept; " +
                                    CountedText(static_cast<std::size_t>(takenFromTheirs), "change", "changes") +
                                    " taken from theirs.",
                         .note = "Saved. Theirs: the other program's values; ours: the editor's.",
                         .closing = "Up/Down move, Enter shows what was taken, Escape closes."};
  const LineAt lineAt = [&](int index) -> std::optional<ShownLine> {
    if (index < 0 || index >= std::ssize(lines)) return std::nullopt;
    return lines[static_cast<std::size_t>(index)];
  };
  // Escape ends here. Enter on any conflict goes on to the full list of what was taken, not to
  // that conflict's unit, and closing that list does not come back to this one. With no conflicts
  // there is no line to press Enter on, so only Escape leaves.
  if (!RunLines(console, view, lineAt, kMergeKeptKeys)) return;
  RunChanges(console,
             {.changes = taken,
              .bothChanged = bothChanged,
              .heading = "The merge took " + CountedText(taken.size(), "unit's", "units'") +
                         " changes from the other program:",
              .closing = "Up/Down move, Escape closes."},
             kCopyChangesKeys);
}

}  // namespace kest
