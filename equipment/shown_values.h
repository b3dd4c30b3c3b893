// Values as the editor's form shows them: Cost times 12, coded fields as their
// label texts, the release date as month and year. The form and eqptool both
// show values through this table, so the two never disagree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "equipment/labels.h"
#include "equipment/unit_tables.h"

namespace kest {

/// How a shown value is made from the stored one.
enum class ShownKind {
  Number,       ///< the slot's value times `scale`, by `picture`
  Label,        ///< the code's text from `labels`
  ReleaseDate,  ///< ReleaseMonth by "##." and ReleaseYear by "##", as one value
};

/// One value as the form shows it.
struct ShownField {
  std::string_view name;   ///< the column name: the UnitStats spelling, "ReleaseDate" for the date
  std::string_view label;  ///< the form's label
  ShownKind kind;
  ValueSlot slot;          ///< for the date: ReleaseMonth (the year is ReleaseYear)
  std::string_view picture = {};
  int scale = 1;
  const LabelTable* labels = nullptr;
};

// Record order; the date's two bytes are one value. Soft, Hard and Air Attack are
// plain "###" here: the form's brackets mark a unit's kind, not a different value.
// clang-format off
inline constexpr ShownField kShownFields[] = {
    {.name = "Type",             .label = "Type",              .kind = ShownKind::Label,       .slot = Slot(&UnitStats::Type),             .labels = &TypeLabels},
    {.name = "SoftAttack",       .label = "Soft Attack",       .kind = ShownKind::Number,      .slot = Slot(&UnitStats::SoftAttack),       .picture = "###"},
    {.name = "HardAttack",       .label = "Hard Attack",       .kind = ShownKind::Number,      .slot = Slot(&UnitStats::HardAttack),       .picture = "###"},
    {.name = "AirAttack",        .label = "Air Attack",        .kind = ShownKind::Number,      .slot = Slot(&UnitStats::AirAttack),        .picture = "###"},
    {.name = "NavalAttack",      .label = "Naval Attack",      .kind = ShownKind::Number,      .slot = Slot(&UnitStats::NavalAttack),      .picture = "###"},
    {.name = "GroundDefense",    .label = "Ground Defense",    .kind = ShownKind::Number,      .slot = Slot(&UnitStats::GroundDefense),    .picture = "###"},
    {.name = "AirDefense",       .label = "Air Defense",       .kind = ShownKind::Number,      .slot = Slot(&UnitStats::AirDefense),       .picture = "###"},
    {.name = "CloseDefense",     .label = "Close/ASW Defense", .kind = ShownKind::Number,      .slot = Slot(&UnitStats::CloseDefense),     .picture = "###"},
    {.name = "TargetType",       .label = "Target Type",       .kind = ShownKind::Label,       .slot = Slot(&UnitStats::TargetType),       .labels = &TargetTypeLabels},
    {.name = "AirStat",          .label = "Air Stat",          .kind = ShownKind::Label,       .slot = Slot(&UnitStats::AirStat),          .labels = &AirStatLabels},
    {.name = "Initiative",       .label = "Initiative",        .kind = ShownKind::Number,      .slot = Slot(&UnitStats::Initiative),       .picture = "###"},
    {.name = "Range",            .label = "Range",             .kind = ShownKind::Number,      .slot = Slot(&UnitStats::Range),            .picture = "###"},
    {.name = "Spotting",         .label = "Spotting",          .kind = ShownKind::Number,      .slot = Slot(&UnitStats::Spotting),         .picture = "###"},
    {.name = "StandardLocation", .label = "Standard Location", .kind = ShownKind::Label,       .slot = Slot(&UnitStats::StandardLocation), .labels = &StandardLocationLabels},
    {.name = "MovementType",     .label = "Movement Type",     .kind = ShownKind::Label,       .slot = Slot(&UnitStats::MovementType),     .labels = &MovementTypeLabels},
    {.name = "Movement",         .label = "Movement",          .kind = ShownKind::Number,      .slot = Slot(&UnitStats::Movement),         .picture = "###,"},
    {.name = "MaximumFuel",      .label = "Maximum Fuel",      .kind = ShownKind::Number,      .slot = Slot(&UnitStats::MaximumFuel),      .picture = "###"},
    {.name = "MaximumAmmo",      .label = "Maximum Ammo",      .kind = ShownKind::Number,      .slot = Slot(&UnitStats::MaximumAmmo),      .picture = "###"},
    {.name = "Cost",             .label = "Cost",              .kind = ShownKind::Number,      .slot = Slot(&UnitStats::Cost),             .picture = "####,", .scale = 12},
    {.name = "ImageNumber",      .label = "Image Number",      .kind = ShownKind::Number,      .slot = Slot(&UnitStats::ImageNumber),      .picture = "#####,"},
    {.name = "AnimationNumber",  .label = "Animation Number",  .kind = ShownKind::Number,      .slot = Slot(&UnitStats::AnimationNumber),  .picture = "#####,"},
    {.name = "ReleaseDate",      .label = "Release Date",      .kind = ShownKind::ReleaseDate, .slot = Slot(&UnitStats::ReleaseMonth)},
    {.name = "LastYear",         .label = "Last Year",         .kind = ShownKind::Number,      .slot = Slot(&UnitStats::LastYear),         .picture = "##"},
    {.name = "AirCapability",    .label = "Air capability",    .kind = ShownKind::Label,       .slot = Slot(&UnitStats::AirCapability),    .labels = &AirCapabilityLabels},
};
// clang-format on
static_assert(std::size(kShownFields) == 24);

/// True when two slots name the same value.
constexpr bool SameSlot(ValueSlot a, ValueSlot b) { return a.narrow == b.narrow && a.wide == b.wide; }

/// The shown field of `slot` (ReleaseYear belongs to the date), or nullptr.
const ShownField* ShownFieldOf(ValueSlot slot);

/// True when `field` shows the same in `a` and `b`: the date's year counts with its month.
inline bool SameShownValue(const ShownField& field, const UnitStats& a, const UnitStats& b) {
  if (ReadSlot(a, field.slot) != ReadSlot(b, field.slot)) return false;
  return field.kind != ShownKind::ReleaseDate || a.ReleaseYear == b.ReleaseYear;
}

/// `value` times `scale` as the screen shows it: a 16-bit slot multiplies in 16-bit arithmetic.
inline std::int32_t ScaledValue(ValueSlot slot, std::int32_t value, int scale) {
  const std::int32_t product = value * scale;
  return slot.wide != nullptr ? product : static_cast<std::int16_t>(product);
}

/// The shown number of a Number field: the stored value times the field's scale.
std::int32_t ShownNumber(const ShownField& field, const UnitStats& stats);

/// The value exactly as the form prints it, padding and picture included.
std::string ShownText(const ShownField& field, const UnitStats& stats);

/// `text` without a fraction of zeros ("23.00" is 23, as spreadsheets and data tools write whole
/// numbers); other texts as they are.
std::string_view WithoutZeroFraction(std::string_view text);

/// `text` without blanks at either end.
std::string_view TrimBlanks(std::string_view text);

/// Stores the value that shows as `text` (blanks at either end ignored) into `stats`;
/// returns what is wrong with `text`, or an empty text. A text that the stored value
/// already shows keeps the stored bytes, so a label that several codes share changes nothing.
std::string ReadShownValue(const ShownField& field, std::string_view text, UnitStats& stats);

}  // namespace kest
