// The editor's form: the form pass that draws the unit's centred name and every
// field of the field table with its label and value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/text_screen.h"
#include "editor/form_fields.h"
#include "equipment/shown_values.h"
#include "equipment/unit_tables.h"

namespace kest {

/// The column in which every value display of the right column ends.
inline constexpr int kRightValueEndColumn = 66;

/// Start column of a display of `width` cells that normally starts at `valueColumn`: in the
/// right column a wider one (a damaged file's value, shown with "%") moves left to end in column 66.
[[nodiscard]] int DisplayColumn(const FormField& field, int valueColumn, int width);

/// Row of the unit's name, and the columns any name (up to 20 characters) can occupy.
inline constexpr int kNameRow = 19;
inline constexpr int kNameAreaColumn = 31;
inline constexpr int kNameAreaWidth = 20;

/// The form's free row under the fields, where a prompt says why it refused a key.
inline constexpr int kFormNoteRow = 33;
inline constexpr int kFormNoteColumn = 15;
inline constexpr int kFormNoteWidth = 52;

/// The field (FieldCursor value, 1 the name) whose line of the form holds screen (row, column), or 0:
/// a field's line runs from the window's edge to the other column, the name's across the window.
[[nodiscard]] int FieldAtCell(int row, int column);

/// Column where a name of `length` characters starts: 41 - length / 2, rounded half to even.
[[nodiscard]] int NameStartColumn(int length);

/// True when Air Attack shows plainly whatever its value: AirStat 0 and Type 6, 8 or 9.
[[nodiscard]] bool AirAttackPlain(const UnitStats& stats);

/// Where a value is shown: in the form, or in the open value prompt.
enum class ShownIn { Form, Prompt };

/// True when `value` of `field` shows in brackets: Soft and Hard Attack of a unit of `type` 6
/// (in the prompt only when not 0), Air Attack when it is not 0 and not plain.
[[nodiscard]] bool ShowsBracketed(const FormField& field, std::int32_t value, int type, bool airAttackPlain, ShownIn where);

/// "[", the digits of `value` and "]": the bracketed form whose "]" stands in column 36.
[[nodiscard]] std::string Bracketed(std::int32_t value);
/// Column of the "[" of `Bracketed(value)`.
[[nodiscard]] int BracketColumn(std::int32_t value);

/// `name` as the units hold it, without the NULs that fill it to 20: the name the form shows and edits.
[[nodiscard]] std::string_view FormName(std::string_view name);

/// The form pass: draws the unit's `name` (NULs and all) and every field, the label of the one
/// `fieldCursor` selects (or the name, at 1) in the selected colour. Only cells change.
void DrawForm(TextScreen& screen, std::string_view name, const UnitStats& stats, int fieldCursor);

}  // namespace kest
