// The value prompt: opened in place on a form field by Enter. Up and Down step the value
// shown, Page Up and Down by more, Home and End go to its ends, digits type a value and
// letters pick a label; Enter keeps it in the unit, Escape shows the opening value again.
#pragma once

#include <cstdint>
#include <optional>

#include "console/console.h"
#include "editor/editor_state.h"
#include "editor/form_fields.h"
#include "equipment/unit_tables.h"

namespace kest {

/// The value after one Up (`up`) or Down under `rule`. A step that would leave 0 to
/// `maximum` (what the file's bytes hold) leaves the value where it is.
[[nodiscard]] std::int32_t SteppedValue(StepRule rule, ValueRange range, std::int32_t maximum, std::int32_t value, bool up);

/// Runs the prompt of `field` on the unit's `stats` until Enter or Escape, which it uses up.
/// Gives the values Enter kept when one differs from its opening value; nothing after Escape.
[[nodiscard]] std::optional<UnitStats> ValueDialog(Console& console, const UnitStats& stats, const FormField& field,
                                     DatePart& releaseDatePart);

}  // namespace kest
