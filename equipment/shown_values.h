// Values as the editor's form shows them: Cost times 12, coded fields as their
// label texts, the release date as month and year. The form and eqptool both
// show values of the field table through these, so the two never disagree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "equipment/unit_fields.h"

namespace kest {

/// True when `field` shows the same in `a` and `b`: the date's year counts with its month.
[[nodiscard]] inline bool SameShownValue(const UnitField& field, const UnitStats& a, const UnitStats& b) {
  if (ReadSlot(a, field.stored.slot) != ReadSlot(b, field.stored.slot)) return false;
  return !HasSecond(field) || ReadSlot(a, field.second.slot) == ReadSlot(b, field.second.slot);
}

/// `value` times `scale` as the screen shows it: a 16-bit slot multiplies in 16-bit arithmetic.
[[nodiscard]] inline std::int32_t ScaledValue(ValueSlot slot, std::int32_t value, int scale) {
  const std::int32_t product = value * scale;
  return slot.wide != nullptr ? product : static_cast<std::int16_t>(product);
}

/// The shown number of a Number field: the stored value times the field's scale.
[[nodiscard]] std::int32_t ShownNumber(const UnitField& field, const UnitStats& stats);

/// The value exactly as the form prints it, padding and picture included.
[[nodiscard]] std::string ShownText(const UnitField& field, const UnitStats& stats);

/// A whole number written in digits, "-" in front for a negative one and, when `grouped`, thousands
/// split by commas as the form prints them; nullopt for any other text.
[[nodiscard]] std::optional<std::int64_t> ReadGroupedWhole(std::string_view text, bool grouped);

/// `text` without a fraction of zeros ("23.00" is 23, as spreadsheets and data tools write whole
/// numbers); other texts as they are.
[[nodiscard]] std::string_view WithoutZeroFraction(std::string_view text);

/// `text` without blanks at either end.
[[nodiscard]] std::string_view TrimBlanks(std::string_view text);

/// Stores the value that shows as `text` (blanks at either end ignored) into `stats`;
/// returns what is wrong with `text`, or an empty text. A text that the stored value
/// already shows keeps the stored bytes, so a label that several codes share changes nothing.
[[nodiscard]] std::string ReadShownValue(const UnitField& field, std::string_view text, UnitStats& stats);

}  // namespace kest
