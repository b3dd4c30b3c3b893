#include "equipment/shown_values.h"

#include <charconv>
#include <optional>

#include "equipment/pictures.h"
#include "text/ascii_case.h"

namespace kest {
namespace {

std::string Quoted(std::string_view text) { return '"' + std::string(text) + '"'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// ReadGroupedWhole, with a "%" in front (how the form marks a number too wide for its picture) taken as well.
std::optional<std::int64_t> ReadShownDigits(std::string_view text, bool grouped) {
  if (text.starts_with('%')) text.remove_prefix(1);
  return ReadGroupedWhole(text, grouped);
}

std::string ReadNumber(const UnitField& field, std::string_view text, UnitStats& stats) {
  const bool grouped = field.picture.ends_with(',');
  const std::optional<std::int64_t> value = ReadShownDigits(WithoutZeroFraction(text), grouped);
  if (!value) return Quoted(text) + " is not a whole number";
  const std::int64_t maximum = std::int64_t{SlotMaximum(field.stored.slot)} * field.scale;
  if (*value < 0 || *value > maximum) {
    return std::string(text) + " is out of range 0 to " + std::to_string(maximum) +
           (field.scale == 1 ? "" : " in steps of " + std::to_string(field.scale));
  }
  if (*value % field.scale != 0) {
    return std::string(text) + " is not a multiple of " + std::to_string(field.scale) + " (the file keeps " +
           std::string(field.label) + " in steps of " + std::to_string(field.scale) + ")";
  }
  WriteSlot(stats, field.stored.slot, static_cast<std::int32_t>(*value / field.scale));
  return {};
}

std::string ReadLabel(const UnitField& field, std::string_view text, UnitStats& stats) {
  const LabelTable& table = *field.labels;
  for (const CodeLabel& label : table.labels) {
    if (TrimBlanks(label.text) == text) {
      WriteSlot(stats, field.stored.slot, label.code);
      return {};
    }
  }
  if (!table.otherCodes.empty() && TrimBlanks(table.otherCodes) == text) {
    // Any unlisted code shows so; the file's own code was kept above, so this
    // is a change to it, and 0 is the first such code.
    WriteSlot(stats, field.stored.slot, 0);
    return {};
  }
  if (table.otherCodes.empty() && text.starts_with("code ")) {
    const std::optional<std::int64_t> code = ReadShownDigits(text.substr(5), false);
    bool listed = false;
    for (const CodeLabel& label : table.labels) listed = listed || (code && label.code == *code);
    if (code && !listed && *code >= 0 && *code <= SlotMaximum(field.stored.slot)) {
      WriteSlot(stats, field.stored.slot, static_cast<std::int32_t>(*code));
      return {};
    }
  }
  std::string texts;
  for (const CodeLabel& label : table.labels) {
    if (SameIgnoringCase(TrimBlanks(label.text), text)) {
      return Quoted(text) + " is not a text of " + std::string(field.name) + "; it is spelt " +
             Quoted(TrimBlanks(label.text));
    }
    texts += (texts.empty() ? "" : ", ") + Quoted(TrimBlanks(label.text));
  }
  if (!table.otherCodes.empty()) texts += ", " + Quoted(TrimBlanks(table.otherCodes));
  return Quoted(text) + " is not a text of " + std::string(field.name) + ": one of " + texts +
         (table.otherCodes.empty() ? " (or \"code N\" for another code)" : "");
}

std::string ReadReleaseDate(const UnitField& field, std::string_view text, UnitStats& stats) {
  const std::size_t dot = text.find('.');
  // A spreadsheet that took the date for a number drops the year's trailing zero: never guess it back.
  if (dot != std::string_view::npos && dot > 0 && dot + 2 == text.size() && IsDigit(text[dot + 1])) {
    const std::string month(text.substr(0, dot));
    const std::string tens = month + '.' + text[dot + 1] + '0';
    const std::string ones = month + ".0" + text[dot + 1];
    return Quoted(text) + " has a one-digit year: " + (tens == ones ? "it is " + tens : "it could be " + tens + " or " + ones) +
           "; write the year with two digits";
  }
  const std::optional<std::int64_t> month =
      dot == std::string_view::npos ? std::nullopt : ReadShownDigits(text.substr(0, dot), false);
  const std::optional<std::int64_t> year =
      month ? ReadShownDigits(TrimBlanks(text.substr(dot + 1)), false) : std::nullopt;
  if (!year) return Quoted(text) + " is not a date: month, \".\" and two-digit year, as 6.41";
  if (*month < 0 || *month > 255 || *year < 0 || *year > 255) {
    return Quoted(text) + " is out of range: month and year are 0 to 255 each";
  }
  WriteSlot(stats, field.stored.slot, static_cast<std::int32_t>(*month));
  WriteSlot(stats, field.second.slot, static_cast<std::int32_t>(*year));
  return {};
}

}  // namespace

std::int32_t ShownNumber(const UnitField& field, const UnitStats& stats) {
  return ScaledValue(field.stored.slot, ReadSlot(stats, field.stored.slot), field.scale);
}

std::string ShownText(const UnitField& field, const UnitStats& stats) {
  switch (field.kind) {
    case ShownKind::Number:
      return FormatPicture(field.picture, ShownNumber(field, stats));
    case ShownKind::Label:
      return LabelText(*field.labels, ReadSlot(stats, field.stored.slot));
    case ShownKind::ReleaseDate:
      return FormatPicture(field.picture, ReadSlot(stats, field.stored.slot)) + "." +
             FormatPicture(field.picture, ReadSlot(stats, field.second.slot));
  }
  return {};
}

std::optional<std::int64_t> ReadGroupedWhole(std::string_view text, bool grouped) {
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  std::string digits;
  std::size_t group = 0;
  bool comma = false;
  for (char c : text) {
    if (c == ',' && grouped && group > 0 && (comma ? group == 3 : group <= 3)) {
      comma = true;
      group = 0;
      continue;
    }
    if (!IsDigit(c)) return std::nullopt;
    digits += c;
    ++group;
  }
  if (digits.empty() || (comma && group != 3)) return std::nullopt;
  // Every range ends far below this; kept from overflowing.
  if (digits.size() > 12) return negative ? -(std::int64_t{1} << 40) : std::int64_t{1} << 40;
  std::int64_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return negative ? -value : value;
}

// Only the last dot counts, and it needs a digit before it and at least one zero after it.
// "1,234.00" becomes "1,234", while "23.50", "23." and ".0" come back unchanged.
std::string_view WithoutZeroFraction(std::string_view text) {
  const std::size_t dot = text.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size() ||
      text.find_first_not_of('0', dot + 1) != std::string_view::npos || !IsDigit(text[dot - 1])) {
    return text;
  }
  return text.substr(0, dot);
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  // Without this return, a text of blanks alone would make substr throw, because the start would
  // be npos.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

std::string ReadShownValue(const UnitField& field, std::string_view text, UnitStats& stats) {
  text = TrimBlanks(text);
  if (text.empty()) return "no value";
  if (text == TrimBlanks(ShownText(field, stats))) return {};
  switch (field.kind) {
    case ShownKind::Number:
      return ReadNumber(field, text, stats);
    case ShownKind::Label:
      return ReadLabel(field, text, stats);
    case ShownKind::ReleaseDate:
      return ReadReleaseDate(field, text, stats);
  }
  return {};
}

}  // namespace kest
