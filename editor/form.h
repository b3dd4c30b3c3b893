// The editor's form: the table of its 24 value fields, and the form pass that
// draws the unit's centred name and every field with its label and value.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/text_screen.h"
#include "equipment/labels.h"
#include "equipment/shown_values.h"
#include "equipment/unit_tables.h"

namespace kest {

/// How a field's value is shown on the form.
enum class FormDisplay {
  Picture,         ///< the slot's value times `scale`, by `picture`
  SoftHardAttack,  ///< "### ", or bracketed when the unit's Type is 6
  AirAttack,       ///< "### " when AirAttackPlain holds or the value is 0, else bracketed
  ReleaseDate,     ///< month "##." and year "##" at once
  Label,           ///< the code's text from `labels`
};

/// One value field of the form. Label, colon and blanks bring the cursor to the value column.
struct FormField {
  int number;             ///< the FieldCursor value that selects it, 2 to 25
  int row;
  int labelColumn;
  std::string_view label;
  int blanksAfterColon;
  int valueColumn;
  FormDisplay display;
  ValueSlot slot;
  std::string_view picture = {};
  int scale = 1;
  const LabelTable* labels = nullptr;
};

// Image and Animation Number use the prompt's "#####," from column 61, so values of
// 10,000 and more still end in column 66; smaller values give the same cells as "####,"
// from column 62.
// clang-format off
inline constexpr FormField kFormFields[] = {
    {.number = 2,  .row = 21, .labelColumn = 15, .label = "Soft Attack",       .blanksAfterColon = 6,  .valueColumn = 33, .display = FormDisplay::SoftHardAttack, .slot = Slot(&UnitStats::SoftAttack)},
    {.number = 3,  .row = 22, .labelColumn = 15, .label = "Hard Attack",       .blanksAfterColon = 6,  .valueColumn = 33, .display = FormDisplay::SoftHardAttack, .slot = Slot(&UnitStats::HardAttack)},
    {.number = 4,  .row = 23, .labelColumn = 15, .label = "Air Attack",        .blanksAfterColon = 7,  .valueColumn = 33, .display = FormDisplay::AirAttack,      .slot = Slot(&UnitStats::AirAttack)},
    {.number = 5,  .row = 24, .labelColumn = 15, .label = "Naval Attack",      .blanksAfterColon = 5,  .valueColumn = 33, .display = FormDisplay::Picture,        .slot = Slot(&UnitStats::NavalAttack),      .picture = "###"},
    {.number = 6,  .row = 25, .labelColumn = 15, .label = "Ground Defense",    .blanksAfterColon = 3,  .valueColumn = 33, .display = FormDisplay::Picture,        .slot = Slot(&UnitStats::GroundDefense),    .picture = "###"},
    {.number = 7,  .row = 26, .labelColumn = 15, .label = "Air Defense",       .blanksAfterColon = 6,  .valueColumn = 33, .display = FormDisplay::Picture,        .slot = Slot(&UnitStats::AirDefense),       .picture = "###"},
    {.number = 8,  .row = 27, .labelColumn = 15, .label = "Close/ASW Defense", .blanksAfterColon = 0,  .valueColumn = 33, .display = FormDisplay::Picture,        .slot = Slot(&UnitStats::CloseDefense),     .picture = "###"},
    {.number = 9,  .row = 28, .labelColumn = 15, .label = "Initiative",        .blanksAfterColon = 7,  .valueColumn = 33, .display = FormDisplay::Picture,        .slot = Slot(&UnitStats::Initiative),       .picture = "###"},
    {.number = 10, .row = 29, .labelColumn = 15, .label = "Range",             .blanksAfterColon = 12, .valueColumn = 33, .display = FormDisplay::Picture,        .slot = Slot(&UnitStats::Range),            .picture = "###"},
    {.number = 11, .row = 30, .labelColumn = 15, .label = "Spotting",          .blanksAfterColon = 9,  .valueColumn = 33, .display = FormDisplay::Picture,        .slot = Slot(&UnitStats::Spotting),         .picture = "###"},
    {.number = 12, .row = 31, .labelColumn = 15, .label = "Maximum Fuel",      .blanksAfterColon = 5,  .valueColumn = 33, .display = FormDisplay::Picture,        .slot = Slot(&UnitStats::MaximumFuel),      .picture = "###"},
    {.number = 13, .row = 32, .labelColumn = 15, .label = "Maximum Ammo",      .blanksAfterColon = 5,  .valueColumn = 33, .display = FormDisplay::Picture,        .slot = Slot(&UnitStats::MaximumAmmo),      .picture = "###"},
    {.number = 14, .row = 21, .labelColumn = 38, .label = "Last Year",         .blanksAfterColon = 17, .valueColumn = 65, .display = FormDisplay::Picture,        .slot = Slot(&UnitStats::LastYear),         .picture = "##"},
    {.number = 15, .row = 22, .labelColumn = 38, .label = "Release Date",      .blanksAfterColon = 11, .valueColumn = 62, .display = FormDisplay::ReleaseDate,    .slot = Slot(&UnitStats::ReleaseMonth)},
    {.number = 16, .row = 23, .labelColumn = 38, .label = "Standard Location", .blanksAfterColon = 5,  .valueColumn = 61, .display = FormDisplay::Label,          .slot = Slot(&UnitStats::StandardLocation), .labels = &StandardLocationLabels},
    {.number = 17, .row = 24, .labelColumn = 38, .label = "Cost",              .blanksAfterColon = 19, .valueColumn = 62, .display = FormDisplay::Picture,        .slot = Slot(&UnitStats::Cost),             .picture = "####,", .scale = 12},
    {.number = 18, .row = 25, .labelColumn = 38, .label = "Type",              .blanksAfterColon = 9,  .valueColumn = 52, .display = FormDisplay::Label,          .slot = Slot(&UnitStats::Type),             .labels = &TypeLabels},
    {.number = 19, .row = 26, .labelColumn = 38, .label = "Target Type",       .blanksAfterColon = 6,  .valueColumn = 56, .display = FormDisplay::Label,          .slot = Slot(&UnitStats::TargetType),       .labels = &TargetTypeLabels},
    {.number = 20, .row = 27, .labelColumn = 38, .label = "Air Stat",          .blanksAfterColon = 1,  .valueColumn = 48, .display = FormDisplay::Label,          .slot = Slot(&UnitStats::AirStat),          .labels = &AirStatLabels},
    {.number = 21, .row = 28, .labelColumn = 38, .label = "Movement",          .blanksAfterColon = 16, .valueColumn = 63, .display = FormDisplay::Picture,        .slot = Slot(&UnitStats::Movement),         .picture = "###,"},
    {.number = 22, .row = 29, .labelColumn = 38, .label = "Movement Type",     .blanksAfterColon = 3,  .valueColumn = 55, .display = FormDisplay::Label,          .slot = Slot(&UnitStats::MovementType),     .labels = &MovementTypeLabels},
    {.number = 23, .row = 30, .labelColumn = 38, .label = "Image Number",      .blanksAfterColon = 10, .valueColumn = 61, .display = FormDisplay::Picture,        .slot = Slot(&UnitStats::ImageNumber),      .picture = "#####,"},
    {.number = 24, .row = 31, .labelColumn = 38, .label = "Animation Number",  .blanksAfterColon = 6,  .valueColumn = 61, .display = FormDisplay::Picture,        .slot = Slot(&UnitStats::AnimationNumber),  .picture = "#####,"},
    {.number = 25, .row = 32, .labelColumn = 38, .label = "Air capability",    .blanksAfterColon = 5,  .valueColumn = 58, .display = FormDisplay::Label,          .slot = Slot(&UnitStats::AirCapability),    .labels = &AirCapabilityLabels},
};
// clang-format on
static_assert(std::size(kFormFields) == 24);

/// The form field with FieldCursor value `number` (2 to 25).
const FormField& FormFieldOf(int number);

/// The first field of the right column.
inline constexpr int kFirstRightField = 14;
/// The column in which every value display of the right column ends.
inline constexpr int kRightValueEndColumn = 66;

/// Start column of a display of `width` cells that normally starts at `valueColumn`: in the
/// right column a wider one (a damaged file's value, shown with "%") moves left to end in column 66.
int DisplayColumn(const FormField& field, int valueColumn, int width);

/// Row of the unit's name, and the columns any name (up to 20 characters) can occupy.
inline constexpr int kNameRow = 19;
inline constexpr int kNameAreaColumn = 31;
inline constexpr int kNameAreaWidth = 20;

/// Column where a name of `length` characters starts: 41 - length / 2, rounded half to even.
int NameStartColumn(int length);

/// True when Air Attack shows plainly whatever its value: AirStat 0 and Type 6, 8 or 9.
bool AirAttackPlain(const UnitStats& stats);

/// "[", the digits of `value` and "]": the bracketed form whose "]" stands in column 36.
std::string Bracketed(std::int32_t value);
/// Column of the "[" of `Bracketed(value)`.
int BracketColumn(std::int32_t value);

/// The form pass: brings `fieldCursor` into 1 to 25, then draws the name and all
/// 24 fields, the selected one's label (or the name) in colour 12.
void DrawForm(TextScreen& screen, const std::string& name, const UnitStats& stats, std::int16_t& fieldCursor);

}  // namespace kest
