#include "editor/value_dialog.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/form.h"
#include "equipment/labels.h"
#include "equipment/pictures.h"
#include "screen/colour_roles.h"
#include "screen/command_key.h"
#include "screen/draw_window.h"

namespace kest {
namespace {

constexpr int kBlankingColumn = 32;
constexpr std::int32_t kAirStatRing[] = {0, 1, 20, 40};
/// What a key of the value prompt does.
enum class PromptAction { StepUp, StepDown, SwitchPart, Keep, Undo };

constexpr auto kValueKeys = KeysOf<PromptAction>({
    {.command = Command::Up, .action = PromptAction::StepUp, .hint = {.key = "Up/Down", .does = "change"}},
    {.command = Command::Down, .action = PromptAction::StepDown},
    {.command = Command::Enter, .action = PromptAction::Keep, .hint = {.key = "Enter", .does = "keep"}},
    {.command = Command::Escape, .action = PromptAction::Undo, .hint = {.key = "Esc", .does = "undo"}},
});
/// The release date's prompt: Left and Right also switch between month and year.
constexpr auto kDateKeys = KeysOf<PromptAction>({
    {.command = Command::Up, .action = PromptAction::StepUp, .hint = {.key = "Up/Down", .does = "change"}},
    {.command = Command::Down, .action = PromptAction::StepDown},
    {.command = Command::Left, .action = PromptAction::SwitchPart, .hint = {.key = "Left/Right", .does = "month/year"}},
    {.command = Command::Right, .action = PromptAction::SwitchPart},
    {.command = Command::Enter, .action = PromptAction::Keep, .hint = {.key = "Enter", .does = "keep"}},
    {.command = Command::Escape, .action = PromptAction::Undo, .hint = {.key = "Esc", .does = "undo"}},
});

std::int32_t NextOnAirStatRing(std::int32_t code, bool up) {
  const auto* found = std::ranges::find(kAirStatRing, code);
  if (found == std::end(kAirStatRing)) return code;
  const std::ptrdiff_t size = std::ssize(kAirStatRing);
  const std::ptrdiff_t index = found - std::begin(kAirStatRing);
  return kAirStatRing[(index + (up ? 1 : size - 1)) % size];
}

/// One run of the display's text in one colour.
struct Piece {
  int colour;
  std::string text;
};

/// Where the prompt shows the field's value: the form's column unless the prompt names its own.
int PromptColumn(const FormField& field) {
  return field.prompt.valueColumn != 0 ? field.prompt.valueColumn : field.valueColumn;
}

/// The picture the prompt prints by: the form's unless the prompt names its own.
std::string_view PromptPicture(const FormField& field) {
  return field.prompt.picture.empty() ? field.picture : field.prompt.picture;
}

/// The display of `values` as the prompt shows it when not bracketed: the value by the picture
/// or its label text, or the release date's month, "." and year with the stepped part selected.
std::vector<Piece> DisplayPieces(const FormField& field, const UnitStats& values, bool onYear) {
  const std::int32_t value = ReadSlot(values, field.slot);
  const std::string_view picture = PromptPicture(field);
  switch (field.display) {
    case FieldDisplay::Picture:
    case FieldDisplay::SoftHardAttack:
    case FieldDisplay::AirAttack:
      return {{colours::Selected, FormatPicture(picture, ScaledValue(field.slot, value, field.scale))}};
    case FieldDisplay::ReleaseDate:
      return {{onYear ? colours::Text : colours::Selected, FormatPicture(picture, value)},
              {colours::Text, "."},
              {onYear ? colours::Selected : colours::Text, FormatPicture(picture, ReadSlot(values, field.secondSlot))}};
    case FieldDisplay::Label:
      return {{colours::Selected, LabelText(*field.labels, value)}};
  }
  return {};
}

int Width(const std::vector<Piece>& pieces) {
  int width = 0;
  for (const Piece& piece : pieces) width += static_cast<int>(piece.text.size());
  return width;
}

/// Everything the prompt reads and changes while it is open.
struct OpenPrompt {
  TextScreen& screen;
  UnitStats& stats;
  const FormField& field;
  const ValuePrompt& prompt;   // the field's
  int valueColumn;             // where the prompt shows the value
  DatePart& releaseDatePart;
  bool airAttackPlain;         // fixed when the prompt opens
  std::int32_t lastShown;      // for the blanking of the attack values
  int widestColumn;            // where the widest display the slots' bytes allow would start

  bool OnYear() const { return prompt.step == StepRule::ReleaseDate && releaseDatePart == DatePart::Year; }

  void Print(int colour, const std::string& text) {
    screen.SetForeground(colour);
    screen.Print(text);
  }

  void PrintBracketed(std::int32_t value) {
    screen.SetCursor(field.row, BracketColumn(value));
    Print(colours::Text, "[");
    Print(colours::Selected, std::to_string(value));
    Print(colours::Text, "]");
  }

  /// One pass of the display, shown again after every key.
  void Show() {
    const std::int32_t value = ReadSlot(stats, field.slot);
    if (prompt.blanking > 0) {
      if (DigitCount(lastShown) > DigitCount(value)) {
        screen.SetCursor(field.row, kBlankingColumn);
        screen.PrintRepeated(' ', prompt.blanking);
      }
      lastShown = value;
    }
    if (ShowsBracketed(field, value, stats.Type, airAttackPlain, ShownIn::Prompt)) {
      PrintBracketed(value);
      return;
    }
    // The label is printed only once, so whatever a wider display left before the value column goes first.
    if (widestColumn < valueColumn) {
      screen.SetCursor(field.row, widestColumn);
      Print(colours::Text, std::string(static_cast<std::size_t>(valueColumn - widestColumn), ' '));
    }
    const std::vector<Piece> pieces = DisplayPieces(field, stats, OnYear());
    screen.SetCursor(field.row, DisplayColumn(field, valueColumn, Width(pieces)));
    for (const Piece& piece : pieces) Print(piece.colour, piece.text);
  }

  void Step(bool up) {
    const ValueSlot slot = OnYear() ? field.secondSlot : field.slot;
    const ValueRange range = OnYear() ? prompt.secondRange : prompt.range;
    WriteSlot(stats, slot, SteppedValue(prompt.step, range, SlotMaximum(slot), ReadSlot(stats, slot), up));
  }

  void ClearOnClose() {
    if (prompt.clearFrom == 0) return;
    screen.SetCursor(field.row, prompt.clearFrom);
    screen.PrintRepeated(' ', prompt.clearTo - prompt.clearFrom + 1);
  }
};

}  // namespace

std::int32_t SteppedValue(StepRule rule, ValueRange range, std::int32_t maximum, std::int32_t value, bool up) {
  std::int32_t next = value;
  switch (rule) {
    case StepRule::Wrap:
    case StepRule::ReleaseDate:
      if (up) {
        next = value == range.highest ? range.lowest : value + 1;
      } else {
        next = value == range.lowest ? range.highest : value - 1;
      }
      break;
    case StepRule::AirStatCycle:
      next = NextOnAirStatRing(value, up);
      break;
    case StepRule::Toggle:
      next = value == 1 ? 0 : 1;
      break;
  }
  // Only a value from a damaged file, outside its range, can get here: it must still fit its bytes.
  return next < 0 || next > maximum ? value : next;
}

void ValueDialog(Console& console, UnitStats& stats, const FormField& field, DatePart& releaseDatePart,
                 bool& modifiedFlag) {
  const ValuePrompt& prompt = field.prompt;
  // The slots the prompt may change, and the record as it opened, to restore or compare them.
  const ValueSlot both[2] = {field.slot, field.secondSlot};
  const std::span<const ValueSlot> edited(both, prompt.step == StepRule::ReleaseDate ? 2 : 1);
  const UnitStats opening = stats;
  // No number grows wider than at the most its bytes hold.
  UnitStats widest = stats;
  for (const ValueSlot slot : edited) WriteSlot(widest, slot, SlotMaximum(slot));
  const int widestWidth = Width(DisplayPieces(field, widest, false));
  const int valueColumn = PromptColumn(field);

  OpenPrompt open{.screen = console.screen, .stats = stats, .field = field, .prompt = prompt,
                  .valueColumn = valueColumn, .releaseDatePart = releaseDatePart,
                  .airAttackPlain = AirAttackPlain(stats), .lastShown = ReadSlot(stats, field.slot),
                  .widestColumn = DisplayColumn(field, valueColumn, widestWidth)};

  const FocusRows focus = FocusOn(window_specs::EditorWindow, field.row);
  const bool date = prompt.step == StepRule::ReleaseDate;
  // While the prompt is open its label stands in the plain colour.
  console.screen.SetCursor(field.row, field.labelColumn);
  open.Print(colours::Text, std::string(field.label) + ":");
  for (;;) {
    open.Show();
    const ScreenKey<PromptAction>* key =
        date ? ReadCommandKey(console, focus, kDateKeys) : ReadCommandKey(console, focus, kValueKeys);
    if (key == nullptr) continue;  // ignored; the value is shown again
    switch (key->action) {
      case PromptAction::StepUp:
        open.Step(true);
        break;
      case PromptAction::StepDown:
        open.Step(false);
        break;
      case PromptAction::SwitchPart:
        releaseDatePart = releaseDatePart == DatePart::Month ? DatePart::Year : DatePart::Month;
        break;
      case PromptAction::Undo:
        for (const ValueSlot slot : edited) WriteSlot(stats, slot, ReadSlot(opening, slot));
        open.ClearOnClose();
        return;
      case PromptAction::Keep:
        for (const ValueSlot slot : edited) {
          if (ReadSlot(stats, slot) != ReadSlot(opening, slot)) modifiedFlag = true;
        }
        open.ClearOnClose();
        return;
    }
  }
}

}  // namespace kest
