#include "editor/value_dialog.h"

#include <algorithm>
#include <optional>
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
enum class PromptAction { StepUp, StepDown, SwitchPart, Keep, Undo, PageUp, PageDown, Lowest, Highest, Type };

// Typing comes after Enter and Escape on the key line; the Page keys, Home and End are in the help only.
// Any key that is no command of the prompt is typed: a digit, "." or Backspace in a number, a letter in labels.
constexpr ScreenKey<PromptAction> kStepKeys[] = {
    {.command = Command::Up, .action = PromptAction::StepUp, .hint = {.key = "Up/Down", .does = "change"}},
    {.command = Command::Down, .action = PromptAction::StepDown},
};
constexpr ScreenKey<PromptAction> kCloseKeys[] = {
    {.command = Command::Enter, .action = PromptAction::Keep, .hint = {.key = "Enter", .does = "keep"}},
    {.command = Command::Escape, .action = PromptAction::Undo, .hint = {.key = "Esc", .does = "undo"}},
};
constexpr ScreenKey<PromptAction> kEndKeys[] = {
    {.command = Command::Home, .action = PromptAction::Lowest, .hint = {.key = "Home/End", .does = "lowest/highest"},
     .helpOnly = true},
    {.command = Command::End, .action = PromptAction::Highest},
};

/// The rows of a number's prompt, Page Up and Page Down stepping by `pageDoes`.
constexpr auto NumberKeys(std::string_view pageDoes) {
  return KeysOf<PromptAction>({
      kStepKeys[0], kStepKeys[1], kCloseKeys[0], kCloseKeys[1],
      {.command = Command::Other, .action = PromptAction::Type, .hint = {.key = "0-9", .does = "type"}},
      {.command = Command::PageUp, .action = PromptAction::PageUp, .hint = {.key = "PgUp/PgDn", .does = pageDoes},
       .helpOnly = true},
      {.command = Command::PageDown, .action = PromptAction::PageDown}, kEndKeys[0], kEndKeys[1],
  });
}

/// A number of one byte (Page Up and Down by 10), and Image and Animation Number (by 100).
constexpr auto kNumberKeys = NumberKeys("10 up/down");
constexpr auto kWideNumberKeys = NumberKeys("100 up/down");
/// The release date's prompt: Left and Right also switch between month and year.
constexpr auto kDateKeys = KeysOf<PromptAction>({
    kStepKeys[0], kStepKeys[1],
    {.command = Command::Left, .action = PromptAction::SwitchPart, .hint = {.key = "Left/Right", .does = "month/year"}},
    {.command = Command::Right, .action = PromptAction::SwitchPart}, kCloseKeys[0], kCloseKeys[1],
    {.command = Command::Other, .action = PromptAction::Type, .hint = {.key = "0-9 .", .does = "type"}},
    {.command = Command::PageUp, .action = PromptAction::PageUp, .hint = {.key = "PgUp/PgDn", .does = "a year on/back"},
     .helpOnly = true},
    {.command = Command::PageDown, .action = PromptAction::PageDown}, kEndKeys[0], kEndKeys[1],
});
/// A prompt of labels: every letter goes to the next label starting with it, but for H, P, K, M
/// and R, which stay the arrows and Insert.
constexpr auto kLabelKeys = KeysOf<PromptAction>(
    {
        kStepKeys[0], kStepKeys[1], kCloseKeys[0], kCloseKeys[1],
        {.command = Command::Other, .action = PromptAction::Type, .hint = {.key = "a-z", .does = "label"}},
        kEndKeys[0], kEndKeys[1],
    },
    TypedLetters::Text);

/// Which of the key tables a prompt reads.
enum class PromptKind { Number, WideNumber, Date, Labels };

PromptKind KindOf(const FormField& field) {
  if (field.display == FieldDisplay::Label) return PromptKind::Labels;
  if (field.display == FieldDisplay::ReleaseDate) return PromptKind::Date;
  return field.slot.wide != nullptr ? PromptKind::WideNumber : PromptKind::Number;
}


std::int32_t NextOnAirStatRing(std::int32_t code, bool up) {
  const auto* found = std::ranges::find(kAirStatRing, code);
  if (found == std::end(kAirStatRing)) return code;
  const std::ptrdiff_t size = std::ssize(kAirStatRing);
  const std::ptrdiff_t index = found - std::begin(kAirStatRing);
  return kAirStatRing[(index + (up ? 1 : size - 1)) % size];
}

/// The lowest and highest value the prompt allows in `slot`: its range, or for Image and
/// Animation Number all that their two bytes hold.
ValueRange Limits(const ValuePrompt& prompt, ValueSlot slot, bool year) {
  if (year) return prompt.secondRange;
  return slot.wide != nullptr ? ValueRange{.lowest = 0, .highest = SlotMaximum(slot)} : prompt.range;
}

/// The value after one Page Up (`up`) or Page Down: `step` on, stopping at the ends of `limits`.
/// A value already past an end (from a damaged file) is not taken further out.
std::int32_t PagedValue(ValueRange limits, std::int32_t step, std::int32_t value, bool up) {
  if (up) return value >= limits.highest ? value : std::min(value + step, limits.highest);
  return value <= limits.lowest ? value : std::max(value - step, limits.lowest);
}

/// The codes a prompt of labels steps through, in order.
std::vector<std::int32_t> PromptCodes(const ValuePrompt& prompt) {
  if (prompt.step == StepRule::AirStatCycle) return {std::begin(kAirStatRing), std::end(kAirStatRing)};
  std::vector<std::int32_t> codes;
  for (std::int32_t code = prompt.range.lowest; code <= prompt.range.highest; ++code) codes.push_back(code);
  return codes;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// The next code after `value` whose label starts with `letter` in any case, wrapping round; `value` when none does.
std::int32_t NextLabelStarting(const FormField& field, std::int32_t value, char letter) {
  const std::vector<std::int32_t> codes = PromptCodes(field.prompt);
  const std::ptrdiff_t size = std::ssize(codes);
  const auto found = std::ranges::find(codes, value);
  const std::ptrdiff_t at = found == codes.end() ? -1 : found - codes.begin();
  for (std::ptrdiff_t i = 1; i <= size; ++i) {
    const std::int32_t code = codes[static_cast<std::size_t>((at + i) % size)];
    const std::string text = LabelText(*field.labels, code);
    const std::size_t first = text.find_first_not_of(' ');
    if (first != std::string::npos && Lower(text[first]) == Lower(letter)) return code;
  }
  return value;
}

/// The number `text` spells when it is one to five digits.
std::optional<std::int32_t> DigitsValue(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  std::int32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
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

/// How a prompt closed.
enum class Closed { Kept, Undone };

/// Everything the prompt reads and changes while it is open.
struct OpenPrompt {
  TextScreen& screen;
  // The working copy: until Enter the unit keeps its kept values, so that a rescue copy or
  // the journal written meanwhile holds no other.
  UnitStats stats;
  const FormField& field;
  const ValuePrompt& prompt;   // the field's
  int valueColumn;             // where the prompt shows the value
  DatePart& releaseDatePart;
  bool airAttackPlain;         // fixed when the prompt opens
  std::int32_t lastShown;      // for the blanking of the attack values
  int widestColumn;            // where the widest display the slots' bytes allow would start

  int typedFrom;               // the cells a typed value and its cursor may take
  int typedTo;
  std::size_t typedLimit;      // the most characters a value the prompt allows is typed with
  std::string typed = {};      // the value being typed; empty: none
  bool noteShown = false;

  bool OnYear() const { return prompt.step == StepRule::ReleaseDate && releaseDatePart == DatePart::Year; }
  bool Date() const { return prompt.step == StepRule::ReleaseDate; }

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
    if (!typed.empty()) {
      // Typed text and its cursor end where the widest value would.
      screen.SetCursor(field.row, typedFrom);
      Print(colours::Text, std::string(static_cast<std::size_t>(typedTo - typedFrom) - typed.size(), ' '));
      Print(colours::Selected, typed);
      Print(colours::NameCursor, "_");
      return;
    }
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

  /// Page Up (`up`) or Page Down: a year on the release date, else 10, or 100 for a wide number.
  void Page(bool up) {
    const ValueSlot slot = Date() ? field.secondSlot : field.slot;
    const std::int32_t step = Date() ? 1 : slot.wide != nullptr ? 100 : 10;
    WriteSlot(stats, slot, PagedValue(Limits(prompt, slot, Date()), step, ReadSlot(stats, slot), up));
  }

  /// Home (`highest` false) or End: the lowest or highest value, on the release date month and year both.
  void GoToEnd(bool highest) {
    if (Date()) WriteSlot(stats, field.secondSlot, highest ? prompt.secondRange.highest : prompt.secondRange.lowest);
    const ValueRange limits = Limits(prompt, field.slot, false);
    WriteSlot(stats, field.slot, highest ? limits.highest : limits.lowest);
  }

  /// A key that is no command: a letter among labels, else a character of a typed value.
  void Type(const Key& key) {
    if (key.extended || key.IsMouse()) return;
    const char c = static_cast<char>(key.code);
    if (field.display == FieldDisplay::Label) {
      if (Lower(c) >= 'a' && Lower(c) <= 'z') {
        WriteSlot(stats, field.slot, NextLabelStarting(field, ReadSlot(stats, field.slot), c));
      }
      return;
    }
    if (key == keys::Backspace) {
      if (typed.size() == 1) {
        DropTyped();
      } else if (!typed.empty()) {
        typed.pop_back();
      }
      return;
    }
    const bool digit = c >= '0' && c <= '9';
    const bool point = Date() && c == '.' && typed.find('.') == std::string::npos;
    if (!digit && !point) return;
    if (typed.size() == typedLimit) {
      ShowNote();  // no value the prompt allows is that long: say so rather than drop the key unseen
      return;
    }
    typed += c;
  }

  /// Stores the typed value when the prompt allows it; false, the value unchanged, when not.
  bool StoreTyped() {
    if (Date()) {
      const std::size_t point = typed.find('.');
      if (point == std::string::npos) return false;
      const auto month = DigitsValue(std::string_view(typed).substr(0, point));
      const auto year = DigitsValue(std::string_view(typed).substr(point + 1));
      if (!month || !year || !Within(prompt.range, *month) || !Within(prompt.secondRange, *year)) return false;
      WriteSlot(stats, field.slot, *month);
      WriteSlot(stats, field.secondSlot, *year);
      return true;
    }
    // Typed as the form shows it: Cost in twelves.
    const auto shown = DigitsValue(typed);
    if (!shown || *shown % field.scale != 0 || !Within(Limits(prompt, field.slot, false), *shown / field.scale)) {
      return false;
    }
    WriteSlot(stats, field.slot, *shown / field.scale);
    return true;
  }

  /// Leaves the typed value, blanking what it took, for the value display.
  void DropTyped() {
    if (typed.empty()) return;
    typed.clear();
    screen.SetCursor(field.row, typedFrom);
    Print(colours::Text, std::string(static_cast<std::size_t>(typedTo - typedFrom + 1), ' '));
  }

  /// The note under the fields of what the prompt allows.
  void ShowNote() {
    std::string note = "Allowed: ";
    if (Date()) {
      note += "month.year from " + std::to_string(prompt.range.lowest) + "." +
              std::to_string(prompt.secondRange.lowest) + " to " + std::to_string(prompt.range.highest) + "." +
              std::to_string(prompt.secondRange.highest);
    } else {
      const ValueRange limits = Limits(prompt, field.slot, false);
      if (field.scale > 1) note += "a multiple of " + std::to_string(field.scale) + " from ";
      note += std::to_string(limits.lowest * field.scale) + " to " + std::to_string(limits.highest * field.scale);
    }
    screen.SetCursor(kFormNoteRow, kFormNoteColumn);
    Print(colours::Selected, note);
    noteShown = true;
  }

  void ClearNote() {
    if (!noteShown) return;
    screen.SetCursor(kFormNoteRow, kFormNoteColumn);
    Print(colours::Text, std::string(kFormNoteWidth, ' '));
    noteShown = false;
  }

  static bool Within(ValueRange range, std::int32_t value) { return value >= range.lowest && value <= range.highest; }

  void ClearOnClose() {
    if (prompt.clearFrom == 0) return;
    screen.SetCursor(field.row, prompt.clearFrom);
    screen.PrintRepeated(' ', prompt.clearTo - prompt.clearFrom + 1);
  }

  /// Does `action`, of `key`; how the prompt closed when it did.
  std::optional<Closed> Act(PromptAction action, const Key& key) {
    // Every key but typing and Enter leaves a typed value for the value itself.
    if (action != PromptAction::Type && action != PromptAction::Keep) DropTyped();
    switch (action) {
      case PromptAction::StepUp:
      case PromptAction::StepDown:
        Step(action == PromptAction::StepUp);
        break;
      case PromptAction::PageUp:
      case PromptAction::PageDown:
        Page(action == PromptAction::PageUp);
        break;
      case PromptAction::Lowest:
      case PromptAction::Highest:
        GoToEnd(action == PromptAction::Highest);
        break;
      case PromptAction::Type:
        Type(key);
        break;
      case PromptAction::SwitchPart:
        releaseDatePart = releaseDatePart == DatePart::Month ? DatePart::Year : DatePart::Month;
        break;
      case PromptAction::Undo:
        return Closed::Undone;  // the unit still holds the opening values
      case PromptAction::Keep:
        if (!typed.empty()) {
          if (!StoreTyped()) {
            ShowNote();  // the typed text stays for correction
            break;
          }
          DropTyped();
        }
        return Closed::Kept;
    }
    return std::nullopt;
  }

  /// The unit's `opening` values with the prompt's slots as they now are; nothing when none differs.
  std::optional<UnitStats> Kept(const UnitStats& opening) const {
    const ValueSlot both[2] = {field.slot, field.secondSlot};
    UnitStats kept = opening;
    for (const ValueSlot slot : std::span<const ValueSlot>(both, Date() ? 2 : 1)) {
      WriteSlot(kept, slot, ReadSlot(stats, slot));
    }
    if (kept == opening) return std::nullopt;
    return kept;
  }
};

/// The prompt of `field` opened on `stats`: where it shows the value and where typing may go.
OpenPrompt OpenPromptOn(TextScreen& screen, const UnitStats& stats, const FormField& field,
                        DatePart& releaseDatePart) {
  const ValuePrompt& prompt = field.prompt;
  // No number grows wider than at the most its bytes hold.
  UnitStats widest = stats;
  WriteSlot(widest, field.slot, SlotMaximum(field.slot));
  if (prompt.step == StepRule::ReleaseDate) WriteSlot(widest, field.secondSlot, SlotMaximum(field.secondSlot));
  const int widestWidth = Width(DisplayPieces(field, widest, false));
  const int valueColumn = PromptColumn(field);
  const int widestColumn = DisplayColumn(field, valueColumn, widestWidth);
  // The longest value the prompt allows, as typed, and its cursor end where the widest display does;
  // they take the cells of any display they replace.
  const int widestEnd = widestColumn + widestWidth - 1;
  const ValueRange limits = Limits(prompt, field.slot, false);
  const std::size_t typedLimit = prompt.step == StepRule::ReleaseDate
                                     ? 5
                                     : static_cast<std::size_t>(DigitCount(limits.highest * field.scale));
  const int typedFrom = std::min({widestEnd - static_cast<int>(typedLimit), widestColumn,
                                  prompt.blanking > 0 ? kBlankingColumn : widestEnd});
  return {.screen = screen, .stats = stats, .field = field, .prompt = prompt, .valueColumn = valueColumn,
          .releaseDatePart = releaseDatePart, .airAttackPlain = AirAttackPlain(stats),
          .lastShown = ReadSlot(stats, field.slot), .widestColumn = widestColumn, .typedFrom = typedFrom,
          .typedTo = widestEnd, .typedLimit = typedLimit};
}

/// `use` applied to the key table of a prompt of `kind`.
template <class Use>
auto WithKeysOf(PromptKind kind, Use use) {
  switch (kind) {
    case PromptKind::Number:
      return use(kNumberKeys);
    case PromptKind::WideNumber:
      return use(kWideNumberKeys);
    case PromptKind::Date:
      return use(kDateKeys);
    case PromptKind::Labels:
      break;
  }
  return use(kLabelKeys);
}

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

std::optional<UnitStats> ValueDialog(Console& console, const UnitStats& stats, const FormField& field,
                                     DatePart& releaseDatePart) {
  OpenPrompt open = OpenPromptOn(console.screen, stats, field, releaseDatePart);
  const FocusRows focus = FocusOn(window_specs::EditorWindow, field.row);
  // While the prompt is open its label stands in the plain colour.
  console.screen.SetCursor(field.row, field.labelColumn);
  open.Print(colours::Text, std::string(field.label) + ":");
  for (;;) {
    open.Show();
    const TypedKey<PromptAction> key = WithKeysOf(KindOf(field), [&](const auto& keys) {
      return ReadTypedKey(console, focus, keys, TypedHelp::F1OrQuestion);
    });
    open.ClearNote();
    if (key.row == nullptr) continue;  // ignored; the value is shown again
    if (const std::optional<Closed> closed = open.Act(key.row->action, key.key)) {
      open.ClearOnClose();
      if (*closed == Closed::Undone) return std::nullopt;
      return open.Kept(stats);
    }
  }
}

}  // namespace kest
