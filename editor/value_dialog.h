// The value prompt: opened in place on a form field by Enter, Up and Down step
// the value (stored at once), Enter keeps it, Escape puts the opening value back.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "editor/editor_state.h"
#include "equipment/unit_tables.h"

namespace kest {

/// How Up and Down change the value.
enum class StepRule {
  Wrap,          ///< by 1, from `highest` to `lowest` and back
  AirStatCycle,  ///< around the ring 0, 1, 20, 40; other codes stay
  Toggle,        ///< 1 becomes 0, anything else 1
  ReleaseDate,   ///< wraps the month or, after Left or Right, the year
};

/// How the prompt shows the value, in colour 12.
enum class PromptDisplay {
  Picture,         ///< the value times `scale` by `picture`
  SoftHardAttack,  ///< "### ", bracketed when Type is 6 and the value is not 0
  AirAttack,       ///< "### " when AirAttackPlain held at opening or the value is 0, else bracketed
  ReleaseDate,     ///< month "##", ".", year "##", the selected part in colour 12
  Label,           ///< the code's text from the field's label table
};

/// The two ends between which a value wraps.
struct ValueRange {
  std::int32_t lowest = 0;
  std::int32_t highest = 255;
};

/// One instance of the prompt. Its slot, row, label column and label (with a colon
/// added) are those of the form field it opens on.
struct ValuePrompt {
  int field;
  int valueColumn;
  ValueRange range;
  StepRule step;
  PromptDisplay display;
  std::string_view picture = {};
  int scale = 1;
  int blanking = 0;       ///< blanks printed from column 32 when the value gets fewer digits
  int clearFrom = 0;      ///< first column of the row cleared when the prompt closes (0: none)
  int clearTo = 0;
  ValueSlot secondSlot = {};   ///< the release year, beside the month of the field's slot
  ValueRange secondRange = {};
};

// Air Attack clears columns 32 to 36 on Escape as well as on Enter: its bracketed form
// on the form starts only at the "[", so a wider value would otherwise leave digits.
// clang-format off
inline constexpr ValuePrompt kValuePrompts[] = {
    {.field = 2,  .valueColumn = 33, .range = {0, 255},  .step = StepRule::Wrap,         .display = PromptDisplay::SoftHardAttack, .picture = "### ", .blanking = 4},
    {.field = 3,  .valueColumn = 33, .range = {0, 255},  .step = StepRule::Wrap,         .display = PromptDisplay::SoftHardAttack, .picture = "### ", .blanking = 4},
    {.field = 4,  .valueColumn = 33, .range = {0, 255},  .step = StepRule::Wrap,         .display = PromptDisplay::AirAttack,      .picture = "### ", .blanking = 5, .clearFrom = 32, .clearTo = 36},
    {.field = 5,  .valueColumn = 33, .range = {0, 255},  .step = StepRule::Wrap,         .display = PromptDisplay::Picture,        .picture = "###"},
    {.field = 6,  .valueColumn = 33, .range = {0, 255},  .step = StepRule::Wrap,         .display = PromptDisplay::Picture,        .picture = "###"},
    {.field = 7,  .valueColumn = 33, .range = {0, 255},  .step = StepRule::Wrap,         .display = PromptDisplay::Picture,        .picture = "###"},
    {.field = 8,  .valueColumn = 33, .range = {0, 255},  .step = StepRule::Wrap,         .display = PromptDisplay::Picture,        .picture = "###"},
    {.field = 9,  .valueColumn = 33, .range = {0, 255},  .step = StepRule::Wrap,         .display = PromptDisplay::Picture,        .picture = "###"},
    {.field = 10, .valueColumn = 33, .range = {0, 255},  .step = StepRule::Wrap,         .display = PromptDisplay::Picture,        .picture = "###"},
    {.field = 11, .valueColumn = 33, .range = {0, 255},  .step = StepRule::Wrap,         .display = PromptDisplay::Picture,        .picture = "###"},
    {.field = 12, .valueColumn = 33, .range = {0, 255},  .step = StepRule::Wrap,         .display = PromptDisplay::Picture,        .picture = "###"},
    {.field = 13, .valueColumn = 33, .range = {0, 255},  .step = StepRule::Wrap,         .display = PromptDisplay::Picture,        .picture = "###"},
    {.field = 14, .valueColumn = 65, .range = {36, 46},  .step = StepRule::Wrap,         .display = PromptDisplay::Picture,        .picture = "##"},
    {.field = 15, .valueColumn = 62, .range = {1, 12},   .step = StepRule::ReleaseDate,  .display = PromptDisplay::ReleaseDate,    .picture = "##", .secondSlot = Slot(&UnitStats::ReleaseYear), .secondRange = {35, 46}},
    {.field = 16, .valueColumn = 61, .range = {0, 1},    .step = StepRule::Toggle,       .display = PromptDisplay::Label},
    {.field = 17, .valueColumn = 62, .range = {0, 255},  .step = StepRule::Wrap,         .display = PromptDisplay::Picture,        .picture = "####,", .scale = 12},
    {.field = 18, .valueColumn = 52, .range = {0, 17},   .step = StepRule::Wrap,         .display = PromptDisplay::Label},
    {.field = 19, .valueColumn = 56, .range = {0, 3},    .step = StepRule::Wrap,         .display = PromptDisplay::Label},
    {.field = 20, .valueColumn = 48, .range = {0, 40},   .step = StepRule::AirStatCycle, .display = PromptDisplay::Label},
    {.field = 21, .valueColumn = 64, .range = {0, 255},  .step = StepRule::Wrap,         .display = PromptDisplay::Picture,        .picture = "###"},
    {.field = 22, .valueColumn = 55, .range = {0, 7},    .step = StepRule::Wrap,         .display = PromptDisplay::Label},
    {.field = 23, .valueColumn = 61, .range = {0, 255},  .step = StepRule::Wrap,         .display = PromptDisplay::Picture,        .picture = "#####,"},
    {.field = 24, .valueColumn = 61, .range = {0, 255},  .step = StepRule::Wrap,         .display = PromptDisplay::Picture,        .picture = "#####,"},
    {.field = 25, .valueColumn = 58, .range = {0, 3},    .step = StepRule::Wrap,         .display = PromptDisplay::Label},
};
// clang-format on
static_assert(std::size(kValuePrompts) == 24);

/// The prompt that opens on field `field` (2 to 25).
const ValuePrompt& ValuePromptOf(int field);

/// The value after one Up (`up`) or Down under `rule`. A step that would leave 0 to
/// `maximum` (what the file's bytes hold) leaves the value where it is.
std::int32_t SteppedValue(StepRule rule, ValueRange range, std::int32_t maximum, std::int32_t value, bool up);

/// Runs `prompt` on the unit's `stats` until Enter or Escape, which it uses up.
/// Enter sets `modifiedFlag` when a value differs from its opening value.
void ValueDialog(Console& console, UnitStats& stats, const ValuePrompt& prompt, DatePart& releaseDatePart,
                 int& modifiedFlag);

}  // namespace kest
