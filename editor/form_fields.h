// The form's value fields: where the form shows each field of the unit's field
// table (its row and columns), how it brackets a value, and what its value prompt
// adds (how Up and Down step, and where it shows the value when not where the form
// does). Label, storage, range, picture, scale and labels are the field table's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "equipment/unit_fields.h"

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

/// Which numbers the form brackets to mark a unit's kind.
enum class Brackets {
  None,
  SoftHardAttack,  ///< as FieldDisplay::SoftHardAttack
  AirAttack,       ///< as FieldDisplay::AirAttack
};

/// How Up and Down change the value in the prompt.
enum class StepRule {
  Wrap,          ///< by 1, from `highest` to `lowest` and back
  AirStatCycle,  ///< around the ring 0, 1, 20, 40; other codes stay
  Toggle,        ///< 1 becomes 0, anything else 1
  ReleaseDate,   ///< wraps the month or, after Left or Right, the year
};

/// What the value prompt on a field adds to the form's place. Its row, label and display
/// are the field's; its column and picture too unless given here.
struct PromptPlace {
  StepRule step = StepRule::Wrap;  ///< the release date always steps by StepRule::ReleaseDate
  int valueColumn = 0;             ///< where the prompt shows the value; 0: the form's value column
  std::string_view picture = {};   ///< the prompt's picture; empty: the form's
  int blanking = 0;                ///< blanks printed from column 32 when the value gets fewer digits
  int clearFrom = 0;               ///< first column of the row cleared when the prompt closes (0: none)
  int clearTo = 0;
};

/// The value prompt of a field: its place, with the ranges of the field's stored values.
struct ValuePrompt : PromptPlace {
  ValueRange range = {};        ///< the value's, or the release month's
  ValueRange secondRange = {};  ///< the release year's
};

/// Where the form shows one field of the field table. Label, colon and blanks bring the
/// cursor to the value column.
struct FormPlace {
  std::string_view field;  ///< the field's name in kUnitFields
  int row;
  int labelColumn;
  int valueColumn;
  Brackets brackets = Brackets::None;
  std::string_view picture = {};  ///< the form's picture where it is not the field's
  PromptPlace prompt = {};
};

// Left column top to bottom, then the right column: the order of the field cursor.
// Soft, Hard and Air Attack print a blank after the value, over the "]" a bracketed value
// leaves in column 36. Image and Animation Number use the field's "#####," from column 61,
// so values of 10,000 and more still end in column 66; smaller values give the same cells
// as "####," from column 62. Movement's prompt prints "###" one column to the right of the
// form's "###,": the same cells for every value up to 999.
// Air Attack clears columns 32 to 36 on Escape as well as on Enter: its bracketed form
// on the form starts only at the "[", so a wider value would otherwise leave digits.
// clang-format off
inline constexpr FormPlace kFormPlaces[] = {
    {.field = "SoftAttack",       .row = 21, .labelColumn = 15, .valueColumn = 33, .brackets = Brackets::SoftHardAttack, .picture = "### ", .prompt = {.blanking = 4}},
    {.field = "HardAttack",       .row = 22, .labelColumn = 15, .valueColumn = 33, .brackets = Brackets::SoftHardAttack, .picture = "### ", .prompt = {.blanking = 4}},
    {.field = "AirAttack",        .row = 23, .labelColumn = 15, .valueColumn = 33, .brackets = Brackets::AirAttack,      .picture = "### ", .prompt = {.blanking = 5, .clearFrom = 32, .clearTo = 36}},
    {.field = "NavalAttack",      .row = 24, .labelColumn = 15, .valueColumn = 33},
    {.field = "GroundDefense",    .row = 25, .labelColumn = 15, .valueColumn = 33},
    {.field = "AirDefense",       .row = 26, .labelColumn = 15, .valueColumn = 33},
    {.field = "CloseDefense",     .row = 27, .labelColumn = 15, .valueColumn = 33},
    {.field = "Initiative",       .row = 28, .labelColumn = 15, .valueColumn = 33},
    {.field = "Range",            .row = 29, .labelColumn = 15, .valueColumn = 33},
    {.field = "Spotting",         .row = 30, .labelColumn = 15, .valueColumn = 33},
    {.field = "MaximumFuel",      .row = 31, .labelColumn = 15, .valueColumn = 33},
    {.field = "MaximumAmmo",      .row = 32, .labelColumn = 15, .valueColumn = 33},
    {.field = "LastYear",         .row = 21, .labelColumn = 38, .valueColumn = 65},
    {.field = "ReleaseDate",      .row = 22, .labelColumn = 38, .valueColumn = 62},
    {.field = "StandardLocation", .row = 23, .labelColumn = 38, .valueColumn = 61, .prompt = {.step = StepRule::Toggle}},
    {.field = "Cost",             .row = 24, .labelColumn = 38, .valueColumn = 62},
    {.field = "Type",             .row = 25, .labelColumn = 38, .valueColumn = 52},
    {.field = "TargetType",       .row = 26, .labelColumn = 38, .valueColumn = 56},
    {.field = "AirStat",          .row = 27, .labelColumn = 38, .valueColumn = 48, .prompt = {.step = StepRule::AirStatCycle}},
    {.field = "Movement",         .row = 28, .labelColumn = 38, .valueColumn = 63, .prompt = {.valueColumn = 64, .picture = "###"}},
    {.field = "MovementType",     .row = 29, .labelColumn = 38, .valueColumn = 55},
    {.field = "ImageNumber",      .row = 30, .labelColumn = 38, .valueColumn = 61},
    {.field = "AnimationNumber",  .row = 31, .labelColumn = 38, .valueColumn = 61},
    {.field = "AirCapability",    .row = 32, .labelColumn = 38, .valueColumn = 58},
};
// clang-format on

/// One value field of the form as the editor draws and prompts it: its place, and what
/// the field table says of the field it shows.
struct FormField {
  int number;  ///< the FieldCursor value that selects it: 2 for the first place, on in their order
  int column;  ///< 0 for the form's left column, 1 for the right
  int row;
  int labelColumn;
  std::string_view label;
  int blanksAfterColon;
  int valueColumn;
  FieldDisplay display;
  ValueSlot slot;
  std::string_view picture;
  int scale;
  const LabelTable* labels;
  ValueSlot secondSlot;  ///< the release year, shown after the month of `slot`
  ValuePrompt prompt;
  const UnitField* unitField;  ///< the row of kUnitFields it shows
};

/// Index in kUnitFields of the field called `name`; a name that is none stops the build.
[[nodiscard]] constexpr std::size_t UnitFieldIndex(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kUnitFields); ++i) {
    if (kUnitFields[i].name == name) return i;
  }
  throw "a form place names no field of kUnitFields";
}

/// The form's column of `place`: how many columns of labels stand left of its own.
template <std::size_t N>
[[nodiscard]] constexpr int FormColumnOf(const FormPlace (&places)[N], const FormPlace& place) {
  int column = 0;
  for (std::size_t i = 0; i < N; ++i) {
    bool first = places[i].labelColumn < place.labelColumn;
    for (std::size_t j = 0; j < i && first; ++j) first = places[j].labelColumn != places[i].labelColumn;
    column += first ? 1 : 0;
  }
  return column;
}

/// The form field of `place`, `number` in the field cursor's order.
template <std::size_t N>
[[nodiscard]] constexpr FormField MakeFormField(const FormPlace (&places)[N], const FormPlace& place, int number) {
  const std::size_t index = UnitFieldIndex(place.field);
  const UnitField& field = kUnitFields[index];
  FieldDisplay display = field.kind == ShownKind::Label         ? FieldDisplay::Label
                         : field.kind == ShownKind::ReleaseDate ? FieldDisplay::ReleaseDate
                         : place.brackets == Brackets::SoftHardAttack ? FieldDisplay::SoftHardAttack
                         : place.brackets == Brackets::AirAttack      ? FieldDisplay::AirAttack
                                                                      : FieldDisplay::Picture;
  ValuePrompt prompt{place.prompt, field.stored.range, field.second.range};
  if (HasSecond(field)) prompt.step = StepRule::ReleaseDate;
  return {.number = number,
          .column = FormColumnOf(places, place),
          .row = place.row,
          .labelColumn = place.labelColumn,
          .label = field.label,
          .blanksAfterColon = place.valueColumn - place.labelColumn - static_cast<int>(field.label.size()) - 1,
          .valueColumn = place.valueColumn,
          .display = display,
          .slot = field.stored.slot,
          .picture = place.picture.empty() ? field.picture : place.picture,
          .scale = field.scale,
          .labels = field.labels,
          .secondSlot = field.second.slot,
          .prompt = prompt,
          .unitField = &kUnitFields[index]};
}

/// The form fields of `places`, numbered from 2 in their order (1 is the name).
template <std::size_t N>
[[nodiscard]] constexpr std::array<FormField, N> MakeFormFields(const FormPlace (&places)[N]) {
  std::array<FormField, N> fields{};
  for (std::size_t i = 0; i < N; ++i) fields[i] = MakeFormField(places, places[i], static_cast<int>(i) + 2);
  return fields;
}

/// Every value field of the form, in the field cursor's order.
inline constexpr auto kFormFields = MakeFormFields(kFormPlaces);

/// The form field with FieldCursor value `number` (2 to kLastField).
[[nodiscard]] const FormField& FormFieldOf(int number);

/// The FieldCursor value of the last field.
inline constexpr int kLastField = kFormFields.back().number;

}  // namespace kest
