// The names by which a modder calls a unit's fields: the column name of an
// export and the label that the form and eqptool show, in any letter case, with
// blanks, underscores or neither. Every program looks a field up through
// FindField, so a name that works in one place works in all of them.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "equipment/labels.h"
#include "equipment/unit_fields.h"
#include "equipment/unit_tables.h"

namespace kest {

/// The terms a value is written in: as the file stores it, or as the form shows it
/// (Cost times 12, coded values as their texts, the date as month.year).
enum class ValueTerms { Stored, Shown };

/// What a field name stands for.
enum class FieldRole {
  Index,    ///< the unit's number, 1 to UnitCount
  Name,     ///< the unit's name
  Value,    ///< one of the values the form shows (the date is one value, of two bytes)
  DatePart, ///< the month or the year of the date alone, a plain number
  RawByte,  ///< a byte that is kept but never shown
};

/// One field as it can be named.
struct FieldName {
  std::string_view name;                ///< the column name of an export
  std::string_view label;               ///< what the form and eqptool's show print; empty: the name only
  FieldRole role = FieldRole::Index;
  const UnitField* value = nullptr;     ///< for a Value: its row of the field table
  const RecordField* stored = nullptr;  ///< a stored column (every Value but the date, the date parts)
  const RawByteField* rawByte = nullptr;
};

namespace field_names_detail {

/// index, name, the values in record order (the date before its month and year), the raw bytes.
[[nodiscard]] constexpr auto MakeFieldNames() {
  std::array<FieldName, 2 + std::size(kRecordFields) + 1 + std::size(kRawByteFields)> names{};
  std::size_t at = 0;
  std::size_t stored = 0;  // kRecordFields holds the field table's stored values in its order
  names[at++] = {.name = "index", .role = FieldRole::Index};
  names[at++] = {.name = "name", .role = FieldRole::Name};
  for (const UnitField& field : kUnitFields) {
    if (!HasSecond(field)) {
      names[at++] = {.name = field.name, .label = field.label, .role = FieldRole::Value, .value = &field,
                     .stored = &kRecordFields[stored++]};
      continue;
    }
    names[at++] = {.name = field.name, .label = field.label, .role = FieldRole::Value, .value = &field};
    for (int part = 0; part < 2; ++part) {
      const RecordField& column = kRecordFields[stored++];
      names[at++] = {.name = column.name, .role = FieldRole::DatePart, .stored = &column};
    }
  }
  for (const RawByteField& raw : kRawByteFields) {
    names[at++] = {.name = raw.name, .role = FieldRole::RawByte, .rawByte = &raw};
  }
  return names;
}

}  // namespace field_names_detail

/// Every field a modder can name, each once.
inline constexpr auto kFieldNames = field_names_detail::MakeFieldNames();

/// True when `field` is a column of an export in `terms` (the date is one column when shown,
/// its month and year are two when stored).
[[nodiscard]] constexpr bool IsColumnIn(const FieldName& field, ValueTerms terms) {
  if (field.role == FieldRole::Value) return terms == ValueTerms::Shown || field.stored != nullptr;
  if (field.role == FieldRole::DatePart) return terms == ValueTerms::Stored;
  return true;
}

/// The field a name stands for, or why it stands for none.
struct FieldLookup {
  const FieldName* field = nullptr;
  std::string problem;  ///< empty when `field` is set
};

/// The field `written` names: a column name or a label, in any letter case, blanks and
/// underscores ignored, inside one pair of double quotes or not; an unknown name gets
/// the closest names as "did you mean".
[[nodiscard]] FieldLookup FindField(std::string_view written);

/// `name` as names are matched: letters in capitals, without blanks and underscores.
[[nodiscard]] std::string FieldNameKey(std::string_view name);

/// The names among `names` closest to `written` by edit distance of their keys, nearest
/// first, at most three; none that shares too little with it. For "did you mean".
[[nodiscard]] std::vector<std::string_view> ClosestNames(std::string_view written, std::span<const std::string_view> names);

/// The text of `table` that `text` is in any letter case, blanks at either end ignored,
/// as the table spells it without its padding ("code N" for an unlisted code N); empty
/// when `text` is none of them.
[[nodiscard]] std::string LabelSpelling(const LabelTable& table, std::string_view text);

}  // namespace kest
