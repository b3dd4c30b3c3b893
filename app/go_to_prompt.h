// Going to a unit by its number: the one-line prompt the list opens on a digit.
#pragma once

#include <optional>

#include "console/console.h"

namespace kest {

/// Runs the "Go to unit:" prompt over the list, opened with the digit `first` typed, until a
/// number from 1 to `unitCount` is entered (Enter gives it) or Escape (nothing); puts the screen back.
std::optional<int> GoToPrompt(Console& console, int unitCount, int first);

}  // namespace kest
