// Every value of a unit, one row each: its name and label, where the record keeps
// it, its range, and how it is shown (picture, scale, label texts). The record's
// layout, the shown values, eqptool's columns, the merge and the editor's form all
// read this table, so a new value is its slot in `UnitStats`, one row here and its
// place in the form.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "equipment/labels.h"
#include "equipment/unit_tables.h"

namespace kest {

/// How a shown value is made from the stored one.
enum class ShownKind {
  Number,       ///< the slot's value times `scale`, by `picture`
  Label,        ///< the code's text from `labels`
  ReleaseDate,  ///< month, "." and year, each by `picture`, as one value
};

/// One value of a unit as the editor and eqptool know it.
struct UnitField {
  std::string_view name;   ///< the column name: the UnitStats spelling, "ReleaseDate" for the date
  std::string_view label;  ///< the form's label
  ShownKind kind;
  RecordField stored;       ///< where the value (the date's month) lives
  RecordField second = {};  ///< the date's year, shown after the month; size 0 for every other value
  std::string_view picture = {};
  int scale = 1;
  const LabelTable* labels = nullptr;
};

/// True when `field` keeps a second value, shown with the first.
[[nodiscard]] constexpr bool HasSecond(const UnitField& field) { return field.second.size != 0; }

// Record order; the date's two bytes are one value. Soft, Hard and Air Attack are
// plain "###" here: the form's brackets mark a unit's kind, not a different value.
// Image and Animation Number step round 0 to 255 in the editor, as the other numbers do.
// clang-format off
inline constexpr UnitField kUnitFields[] = {
    {.name = "Type",             .label = "Type",              .kind = ShownKind::Label,       .stored = {.name = "Type",             .offset = 20, .size = 1, .slot = Slot(&UnitStats::Type),             .range = {0, 17}}, .labels = &TypeLabels},
    {.name = "SoftAttack",       .label = "Soft Attack",       .kind = ShownKind::Number,      .stored = {.name = "SoftAttack",       .offset = 21, .size = 1, .slot = Slot(&UnitStats::SoftAttack)},       .picture = "###"},
    {.name = "HardAttack",       .label = "Hard Attack",       .kind = ShownKind::Number,      .stored = {.name = "HardAttack",       .offset = 22, .size = 1, .slot = Slot(&UnitStats::HardAttack)},       .picture = "###"},
    {.name = "AirAttack",        .label = "Air Attack",        .kind = ShownKind::Number,      .stored = {.name = "AirAttack",        .offset = 23, .size = 1, .slot = Slot(&UnitStats::AirAttack)},        .picture = "###"},
    {.name = "NavalAttack",      .label = "Naval Attack",      .kind = ShownKind::Number,      .stored = {.name = "NavalAttack",      .offset = 24, .size = 1, .slot = Slot(&UnitStats::NavalAttack)},      .picture = "###"},
    {.name = "GroundDefense",    .label = "Ground Defense",    .kind = ShownKind::Number,      .stored = {.name = "GroundDefense",    .offset = 25, .size = 1, .slot = Slot(&UnitStats::GroundDefense)},    .picture = "###"},
    {.name = "AirDefense",       .label = "Air Defense",       .kind = ShownKind::Number,      .stored = {.name = "AirDefense",       .offset = 26, .size = 1, .slot = Slot(&UnitStats::AirDefense)},       .picture = "###"},
    {.name = "CloseDefense",     .label = "Close/ASW Defense", .kind = ShownKind::Number,      .stored = {.name = "CloseDefense",     .offset = 27, .size = 1, .slot = Slot(&UnitStats::CloseDefense)},     .picture = "###"},
    {.name = "TargetType",       .label = "Target Type",       .kind = ShownKind::Label,       .stored = {.name = "TargetType",       .offset = 28, .size = 1, .slot = Slot(&UnitStats::TargetType),       .range = {0, 3}},  .labels = &TargetTypeLabels},
    {.name = "AirStat",          .label = "Air Stat",          .kind = ShownKind::Label,       .stored = {.name = "AirStat",          .offset = 29, .size = 1, .slot = Slot(&UnitStats::AirStat),          .range = {0, 40}}, .labels = &AirStatLabels},
    {.name = "Initiative",       .label = "Initiative",        .kind = ShownKind::Number,      .stored = {.name = "Initiative",       .offset = 31, .size = 1, .slot = Slot(&UnitStats::Initiative)},       .picture = "###"},
    {.name = "Range",            .label = "Range",             .kind = ShownKind::Number,      .stored = {.name = "Range",            .offset = 32, .size = 1, .slot = Slot(&UnitStats::Range)},            .picture = "###"},
    {.name = "Spotting",         .label = "Spotting",          .kind = ShownKind::Number,      .stored = {.name = "Spotting",         .offset = 33, .size = 1, .slot = Slot(&UnitStats::Spotting)},         .picture = "###"},
    {.name = "StandardLocation", .label = "Standard Location", .kind = ShownKind::Label,       .stored = {.name = "StandardLocation", .offset = 34, .size = 1, .slot = Slot(&UnitStats::StandardLocation), .range = {0, 1}},  .labels = &StandardLocationLabels},
    {.name = "MovementType",     .label = "Movement Type",     .kind = ShownKind::Label,       .stored = {.name = "MovementType",     .offset = 35, .size = 1, .slot = Slot(&UnitStats::MovementType),     .range = {0, 7}},  .labels = &MovementTypeLabels},
    {.name = "Movement",         .label = "Movement",          .kind = ShownKind::Number,      .stored = {.name = "Movement",         .offset = 36, .size = 1, .slot = Slot(&UnitStats::Movement)},         .picture = "###,"},
    {.name = "MaximumFuel",      .label = "Maximum Fuel",      .kind = ShownKind::Number,      .stored = {.name = "MaximumFuel",      .offset = 37, .size = 1, .slot = Slot(&UnitStats::MaximumFuel)},      .picture = "###"},
    {.name = "MaximumAmmo",      .label = "Maximum Ammo",      .kind = ShownKind::Number,      .stored = {.name = "MaximumAmmo",      .offset = 38, .size = 1, .slot = Slot(&UnitStats::MaximumAmmo)},      .picture = "###"},
    {.name = "Cost",             .label = "Cost",              .kind = ShownKind::Number,      .stored = {.name = "Cost",             .offset = 41, .size = 1, .slot = Slot(&UnitStats::Cost)},             .picture = "####,", .scale = 12},
    {.name = "ImageNumber",      .label = "Image Number",      .kind = ShownKind::Number,      .stored = {.name = "ImageNumber",      .offset = 42, .size = 2, .slot = Slot(&UnitStats::ImageNumber)},      .picture = "#####,"},
    {.name = "AnimationNumber",  .label = "Animation Number",  .kind = ShownKind::Number,      .stored = {.name = "AnimationNumber",  .offset = 44, .size = 2, .slot = Slot(&UnitStats::AnimationNumber)},  .picture = "#####,"},
    {.name = "ReleaseDate",      .label = "Release Date",      .kind = ShownKind::ReleaseDate, .stored = {.name = "ReleaseMonth",     .offset = 46, .size = 1, .slot = Slot(&UnitStats::ReleaseMonth),     .range = {1, 12}},
                                                                                                .second = {.name = "ReleaseYear",      .offset = 47, .size = 1, .slot = Slot(&UnitStats::ReleaseYear),      .range = {35, 46}}, .picture = "##"},
    {.name = "LastYear",         .label = "Last Year",         .kind = ShownKind::Number,      .stored = {.name = "LastYear",         .offset = 48, .size = 1, .slot = Slot(&UnitStats::LastYear),         .range = {36, 46}}, .picture = "##"},
    {.name = "AirCapability",    .label = "Air capability",    .kind = ShownKind::Label,       .stored = {.name = "AirCapability",    .offset = 49, .size = 1, .slot = Slot(&UnitStats::AirCapability),    .range = {0, 3}},  .labels = &AirCapabilityLabels},
};
// clang-format on

/// How many stored values `fields` keep: one each, two for the date.
template <std::size_t N>
[[nodiscard]] constexpr std::size_t StoredValueCount(const UnitField (&fields)[N]) {
  std::size_t count = 0;
  for (const UnitField& field : fields) count += HasSecond(field) ? 2 : 1;
  return count;
}

/// The stored values of `fields`, in their order, the date's month before its year.
template <std::size_t Count, std::size_t N>
[[nodiscard]] constexpr std::array<RecordField, Count> StoredValuesOf(const UnitField (&fields)[N]) {
  std::array<RecordField, Count> stored{};
  std::size_t at = 0;
  for (const UnitField& field : fields) {
    stored[at++] = field.stored;
    if (HasSecond(field)) stored[at++] = field.second;
  }
  return stored;
}

/// Every stored value of a unit record, in record order. Bytes 31, 40 and 41 and the
/// name field are not values; they are kept apart in `Unit`.
inline constexpr auto kRecordFields = StoredValuesOf<StoredValueCount(kUnitFields)>(kUnitFields);

/// The field called `name`, or nullptr: its column name or a stored value's (ReleaseYear is the date).
[[nodiscard]] const UnitField* FindUnitField(std::string_view name);
/// The field whose label is `label` in any letter case of A to Z, or nullptr.
[[nodiscard]] const UnitField* FindUnitFieldByLabel(std::string_view label);
/// The field that keeps `slot` (ReleaseYear belongs to the date), or nullptr.
[[nodiscard]] const UnitField* FieldOfSlot(ValueSlot slot);
/// The stored value called `name` (a column of eqptool's stored form), or nullptr.
[[nodiscard]] const RecordField* FindRecordField(std::string_view name);

}  // namespace kest
