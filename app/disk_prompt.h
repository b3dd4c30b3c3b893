// The question asked when another program changed the file after it was loaded.
#pragma once

#include <string_view>

#include "console/console.h"

namespace kest {

/// The answers to "changed on disk", in screen order.
enum class DiskAnswer { Merge, Overwrite, Cancel };

/// Says that `fileName` was changed on disk with `differingUnits` units differing
/// from what was loaded, and lets the user choose: Left and Right move the
/// highlight (round), Enter takes it, Escape cancels. Opens on Merge; covered afterwards.
[[nodiscard]] DiskAnswer AskChangedOnDisk(Console& console, std::string_view fileName, int differingUnits);

}  // namespace kest
