#include "app/changes_window.h"

#include <algorithm>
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
constexpr int kHeadingRow = 5;
constexpr int kFirstLineRow = 7;
constexpr int kShownLines = 38;
constexpr int kClosingRow = 45;
constexpr int kTextColumn = 9;
constexpr int kTextWidth = 64;
constexpr std::string_view kArrow = " \x1A ";

/// What a key of the window does.
enum class ChangesAction { Up, Down, Go, Close };

constexpr auto kChangesKeys = KeysOf<ChangesAction>({
    {.command = Command::Up, .action = ChangesAction::Up, .hint = {.key = "Up/Down", .does = "scroll"}},
    {.command = Command::Down, .action = ChangesAction::Down},
    {.command = Command::Enter, .action = ChangesAction::Go, .hint = {.key = "Enter", .does = "go to"}},
    {.command = Command::Escape, .action = ChangesAction::Close, .hint = {.key = "Esc", .does = "close"}},
});

/// A unit as the file holds it: the name NUL-filled, whatever the table's name is.
Unit AsRecorded(const Unit& unit) { return SplitRecord(BuildRecord(unit)); }

Unit SavedUnit(const UnitHistory& history, int unit) { return SplitRecord(*SavedRecordOf(history, unit)); }

/// The name as the form shows it: without its NULs.
std::string ShownName(std::string name) {
  StripTrailingNuls(name);
  return name;
}

/// The form's field that shows `field`: its FieldCursor number.
int FieldCursorOf(const UnitField& field) {
  const auto found = std::ranges::find(kFormFields, &field, &FormField::unitField);
  return found == std::end(kFormFields) ? 0 : found->number;
}

std::string Fitted(std::string text) {
  if (std::ssize(text) > kTextWidth) text.resize(kTextWidth);
  text.resize(kTextWidth, ' ');
  return text;
}

}  // namespace

std::vector<ChangeLine> ChangeLines(const UnitHistory& history, const UnitTable& units) {
  std::vector<ChangeLine> lines;
  for (const auto& [unit, record] : history.savedRecords) {
    const Unit saved = SplitRecord(record);
    const Unit now = AsRecorded(UnitAt(units, unit));
    lines.push_back({.unit = unit, .kind = ChangeLineKind::Unit});
    if (saved.Name != now.Name) lines.push_back({.unit = unit, .kind = ChangeLineKind::Name});
    for (int i = 0; i < std::ssize(kUnitFields); ++i) {
      if (!SameShownValue(kUnitFields[i], saved.Stats, now.Stats)) {
        lines.push_back({.unit = unit, .kind = ChangeLineKind::Value, .index = i});
      }
    }
    for (int i = 0; i < std::ssize(kRawByteFields); ++i) {
      if (saved.*kRawByteFields[i].byte != now.*kRawByteFields[i].byte) {
        lines.push_back({.unit = unit, .kind = ChangeLineKind::RawByte, .index = i});
      }
    }
  }
  return lines;
}

std::string ChangeLineText(const ChangeLine& line, const UnitHistory& history, const UnitTable& units) {
  const Unit now = AsRecorded(UnitAt(units, line.unit));
  if (line.kind == ChangeLineKind::Unit) return "Unit " + std::to_string(line.unit) + "  " + ShownName(now.Name);
  const Unit saved = SavedUnit(history, line.unit);
  switch (line.kind) {
    case ChangeLineKind::Unit:
      break;
    case ChangeLineKind::Name:
      return "    Name: " + ShownName(saved.Name) + std::string(kArrow) + ShownName(now.Name);
    case ChangeLineKind::Value: {
      const UnitField& field = kUnitFields[line.index];
      return "    " + std::string(field.label) + ": " + std::string(TrimBlanks(ShownText(field, saved.Stats))) +
             std::string(kArrow) + std::string(TrimBlanks(ShownText(field, now.Stats)));
    }
    case ChangeLineKind::RawByte: {
      const RawByteField& raw = kRawByteFields[line.index];
      return "    Byte " + std::to_string(raw.offset + 1) + ": " + std::to_string(saved.*raw.byte) +
             std::string(kArrow) + std::to_string(now.*raw.byte);
    }
  }
  return {};
}

void DrawChanges(TextScreen& screen, const Session& session, const std::vector<ChangeLine>& lines, int first,
                 int selected) {
  const int changed = ChangedUnitCount(session.history);
  screen.SetColours(colours::Text, Blue);
  screen.SetCursor(kHeadingRow, kTextColumn);
  screen.Print(Fitted(changed == 0 ? "No unit differs from the file as loaded or last saved."
                                   : CountedText(static_cast<std::size_t>(changed), "unit differs", "units differ") +
                                         " from the file as loaded or last saved:"));
  for (int row = 0; row < kShownLines; ++row) {
    const int index = first + row;
    const bool shown = index < std::ssize(lines);
    screen.SetForeground(index == selected ? colours::Highlight
                         : shown && lines[static_cast<std::size_t>(index)].kind == ChangeLineKind::Unit
                             ? colours::ChangeMark
                             : colours::Text);
    screen.SetCursor(kFirstLineRow + row, kTextColumn);
    screen.Print(Fitted(shown ? ChangeLineText(lines[static_cast<std::size_t>(index)], session.history, session.units)
                              : std::string()));
  }
  screen.SetForeground(colours::Text);
  screen.SetCursor(kClosingRow, kTextColumn);
  screen.Print(Fitted("Up/Down move, Enter goes to the unit or value, Escape closes."));
}

std::optional<ChangePlace> ShowChanges(Console& console, const Session& session) {
  const std::vector<ChangeLine> lines = ChangeLines(session.history, session.units);
  const int count = static_cast<int>(lines.size());
  DrawWindow(console.screen, kChangesWindow);
  int first = 0;
  int selected = 0;
  std::optional<ChangePlace> place;
  for (bool open = true; open;) {
    first = std::clamp(first, std::max(0, selected - kShownLines + 1), selected);
    DrawChanges(console.screen, session, lines, first, selected);
    const int row = kFirstLineRow + std::min(selected - first, kShownLines - 1);
    switch (ReadTakenKey(console, FocusOn(kChangesWindow, row), kChangesKeys).action) {
      case ChangesAction::Up:
        selected = std::max(selected - 1, 0);
        break;
      case ChangesAction::Down:
        selected = std::min(selected + 1, std::max(count - 1, 0));
        break;
      case ChangesAction::Go:
        if (count == 0) break;
        {
          const ChangeLine& line = lines[static_cast<std::size_t>(selected)];
          place = ChangePlace{.unit = line.unit,
                              .fieldCursor = line.kind == ChangeLineKind::Name    ? 1
                                             : line.kind == ChangeLineKind::Value ? FieldCursorOf(kUnitFields[line.index])
                                                                                  : 0};
        }
        open = false;
        break;
      case ChangesAction::Close:
        open = false;
        break;
    }
  }
  DrawWindow(console.screen, window_specs::ChangesCover);
  return place;
}

}  // namespace kest
