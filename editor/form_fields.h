// The form's 24 value fields, one row each: where the form shows a field and how, and
// what its value prompt adds (the steps of Up and Down, and where it shows the value
// when not where the form does).
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

#include "equipment/labels.h"
#include "equipment/unit_tables.h"

namespace kest {

/// How a field's value is shown, on the form and in its prompt.
enum class FieldDisplay {
  Picture,         ///< the slot's value times `scale`, by the picture
  SoftHardAttack,  ///< by the picture, or bracketed when the unit's Type is 6 (in the prompt: and the value is not 0)
  AirAttack,       ///< by the picture when AirAttackPlain holds (in the prompt: held at opening) or the value is 0,
                   ///< else bracketed
  ReleaseDate,     ///< month and year (`secondSlot`) by the picture with "." between; the prompt colours the part
                   ///< it steps
  Label,           ///< the code's text from `labels`
};

/// How Up and Down change the value in the prompt.
enum class StepRule {
  Wrap,          ///< by 1, from `highest` to `lowest` and back
  AirStatCycle,  ///< around the ring 0, 1, 20, 40; other codes stay
  Toggle,        ///< 1 becomes 0, anything else 1
  ReleaseDate,   ///< wraps the month or, after Left or Right, the year
};

/// The two ends between which a value wraps.
struct ValueRange {
  std::int32_t lowest = 0;
  std::int32_t highest = 255;
};

/// What the value prompt on a field adds to the form's row. Its slot, row, label and
/// display are the field's; its column and picture too unless given here.
struct ValuePrompt {
  ValueRange range = {};
  StepRule step = StepRule::Wrap;
  int valueColumn = 0;            ///< where the prompt shows the value; 0: the form's value column
  std::string_view picture = {};  ///< the prompt's picture; empty: the form's
  int blanking = 0;               ///< blanks printed from column 32 when the value gets fewer digits
  int clearFrom = 0;              ///< first column of the row cleared when the prompt closes (0: none)
  int clearTo = 0;
  ValueRange secondRange = {};    ///< the range of `secondSlot`, the release year
};

/// One value field of the form. Label, colon and blanks bring the cursor to the value column.
struct FormField {
  int number;  ///< the FieldCursor value that selects it, 2 to 25
  int row;
  int labelColumn;
  std::string_view label;
  int blanksAfterColon;
  int valueColumn;
  FieldDisplay display;
  ValueSlot slot;
  std::string_view picture = {};
  int scale = 1;
  const LabelTable* labels = nullptr;
  ValueSlot secondSlot = {};  ///< the release year, shown after the month of `slot`
  ValuePrompt prompt = {};
};

// Image and Animation Number use the prompt's "#####," from column 61, so values of
// 10,000 and more still end in column 66; smaller values give the same cells as "####,"
// from column 62. Movement's prompt prints "###" one column to the right of the form's
// "###,": the same cells for every value up to 999.
// Air Attack clears columns 32 to 36 on Escape as well as on Enter: its bracketed form
// on the form starts only at the "[", so a wider value would otherwise leave digits.
// clang-format off
inline constexpr FormField kFormFields[] = {
    {.number = 2,  .row = 21, .labelColumn = 15, .label = "Soft Attack",       .blanksAfterColon = 6,  .valueColumn = 33, .display = FieldDisplay::SoftHardAttack, .slot = Slot(&UnitStats::SoftAttack),       .picture = "### ",                   .prompt = {.range = {0, 255}, .blanking = 4}},
    {.number = 3,  .row = 22, .labelColumn = 15, .label = "Hard Attack",       .blanksAfterColon = 6,  .valueColumn = 33, .display = FieldDisplay::SoftHardAttack, .slot = Slot(&UnitStats::HardAttack),       .picture = "### ",                   .prompt = {.range = {0, 255}, .blanking = 4}},
    {.number = 4,  .row = 23, .labelColumn = 15, .label = "Air Attack",        .blanksAfterColon = 7,  .valueColumn = 33, .display = FieldDisplay::AirAttack,      .slot = Slot(&UnitStats::AirAttack),        .picture = "### ",                   .prompt = {.range = {0, 255}, .blanking = 5, .clearFrom = 32, .clearTo = 36}},
    {.number = 5,  .row = 24, .labelColumn = 15, .label = "Naval Attack",      .blanksAfterColon = 5,  .valueColumn = 33, .display = FieldDisplay::Picture,        .slot = Slot(&UnitStats::NavalAttack),      .picture = "###",                    .prompt = {.range = {0, 255}}},
    {.number = 6,  .row = 25, .labelColumn = 15, .label = "Ground Defense",    .blanksAfterColon = 3,  .valueColumn = 33, .display = FieldDisplay::Picture,        .slot = Slot(&UnitStats::GroundDefense),    .picture = "###",                    .prompt = {.range = {0, 255}}},
    {.number = 7,  .row = 26, .labelColumn = 15, .label = "Air Defense",       .blanksAfterColon = 6,  .valueColumn = 33, .display = FieldDisplay::Picture,        .slot = Slot(&UnitStats::AirDefense),       .picture = "###",                    .prompt = {.range = {0, 255}}},
    {.number = 8,  .row = 27, .labelColumn = 15, .label = "Close/ASW Defense", .blanksAfterColon = 0,  .valueColumn = 33, .display = FieldDisplay::Picture,        .slot = Slot(&UnitStats::CloseDefense),     .picture = "###",                    .prompt = {.range = {0, 255}}},
    {.number = 9,  .row = 28, .labelColumn = 15, .label = "Initiative",        .blanksAfterColon = 7,  .valueColumn = 33, .display = FieldDisplay::Picture,        .slot = Slot(&UnitStats::Initiative),       .picture = "###",                    .prompt = {.range = {0, 255}}},
    {.number = 10, .row = 29, .labelColumn = 15, .label = "Range",             .blanksAfterColon = 12, .valueColumn = 33, .display = FieldDisplay::Picture,        .slot = Slot(&UnitStats::Range),            .picture = "###",                    .prompt = {.range = {0, 255}}},
    {.number = 11, .row = 30, .labelColumn = 15, .label = "Spotting",          .blanksAfterColon = 9,  .valueColumn = 33, .display = FieldDisplay::Picture,        .slot = Slot(&UnitStats::Spotting),         .picture = "###",                    .prompt = {.range = {0, 255}}},
    {.number = 12, .row = 31, .labelColumn = 15, .label = "Maximum Fuel",      .blanksAfterColon = 5,  .valueColumn = 33, .display = FieldDisplay::Picture,        .slot = Slot(&UnitStats::MaximumFuel),      .picture = "###",                    .prompt = {.range = {0, 255}}},
    {.number = 13, .row = 32, .labelColumn = 15, .label = "Maximum Ammo",      .blanksAfterColon = 5,  .valueColumn = 33, .display = FieldDisplay::Picture,        .slot = Slot(&UnitStats::MaximumAmmo),      .picture = "###",                    .prompt = {.range = {0, 255}}},
    {.number = 14, .row = 21, .labelColumn = 38, .label = "Last Year",         .blanksAfterColon = 17, .valueColumn = 65, .display = FieldDisplay::Picture,        .slot = Slot(&UnitStats::LastYear),         .picture = "##",                     .prompt = {.range = {36, 46}}},
    {.number = 15, .row = 22, .labelColumn = 38, .label = "Release Date",      .blanksAfterColon = 11, .valueColumn = 62, .display = FieldDisplay::ReleaseDate,    .slot = Slot(&UnitStats::ReleaseMonth),     .picture = "##", .secondSlot = Slot(&UnitStats::ReleaseYear), .prompt = {.range = {1, 12}, .step = StepRule::ReleaseDate, .secondRange = {35, 46}}},
    {.number = 16, .row = 23, .labelColumn = 38, .label = "Standard Location", .blanksAfterColon = 5,  .valueColumn = 61, .display = FieldDisplay::Label,          .slot = Slot(&UnitStats::StandardLocation), .labels = &StandardLocationLabels,   .prompt = {.range = {0, 1}, .step = StepRule::Toggle}},
    {.number = 17, .row = 24, .labelColumn = 38, .label = "Cost",              .blanksAfterColon = 19, .valueColumn = 62, .display = FieldDisplay::Picture,        .slot = Slot(&UnitStats::Cost),             .picture = "####,", .scale = 12,     .prompt = {.range = {0, 255}}},
    {.number = 18, .row = 25, .labelColumn = 38, .label = "Type",              .blanksAfterColon = 9,  .valueColumn = 52, .display = FieldDisplay::Label,          .slot = Slot(&UnitStats::Type),             .labels = &TypeLabels,               .prompt = {.range = {0, 17}}},
    {.number = 19, .row = 26, .labelColumn = 38, .label = "Target Type",       .blanksAfterColon = 6,  .valueColumn = 56, .display = FieldDisplay::Label,          .slot = Slot(&UnitStats::TargetType),       .labels = &TargetTypeLabels,         .prompt = {.range = {0, 3}}},
    {.number = 20, .row = 27, .labelColumn = 38, .label = "Air Stat",          .blanksAfterColon = 1,  .valueColumn = 48, .display = FieldDisplay::Label,          .slot = Slot(&UnitStats::AirStat),          .labels = &AirStatLabels,            .prompt = {.range = {0, 40}, .step = StepRule::AirStatCycle}},
    {.number = 21, .row = 28, .labelColumn = 38, .label = "Movement",          .blanksAfterColon = 16, .valueColumn = 63, .display = FieldDisplay::Picture,        .slot = Slot(&UnitStats::Movement),         .picture = "###,",                   .prompt = {.range = {0, 255}, .valueColumn = 64, .picture = "###"}},
    {.number = 22, .row = 29, .labelColumn = 38, .label = "Movement Type",     .blanksAfterColon = 3,  .valueColumn = 55, .display = FieldDisplay::Label,          .slot = Slot(&UnitStats::MovementType),     .labels = &MovementTypeLabels,       .prompt = {.range = {0, 7}}},
    {.number = 23, .row = 30, .labelColumn = 38, .label = "Image Number",      .blanksAfterColon = 10, .valueColumn = 61, .display = FieldDisplay::Picture,        .slot = Slot(&UnitStats::ImageNumber),      .picture = "#####,",                 .prompt = {.range = {0, 255}}},
    {.number = 24, .row = 31, .labelColumn = 38, .label = "Animation Number",  .blanksAfterColon = 6,  .valueColumn = 61, .display = FieldDisplay::Picture,        .slot = Slot(&UnitStats::AnimationNumber),  .picture = "#####,",                 .prompt = {.range = {0, 255}}},
    {.number = 25, .row = 32, .labelColumn = 38, .label = "Air capability",    .blanksAfterColon = 5,  .valueColumn = 58, .display = FieldDisplay::Label,          .slot = Slot(&UnitStats::AirCapability),    .labels = &AirCapabilityLabels,      .prompt = {.range = {0, 3}}},
};
// clang-format on
static_assert(std::size(kFormFields) == 24);

/// The form field with FieldCursor value `number` (2 to 25).
const FormField& FormFieldOf(int number);

}  // namespace kest
