// The message shown when saving fails: the changes stay in memory and the
// user goes back to the list to fix the cause or leave without saving.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace kest {

/// Shows why saving `fileName` failed (`failure` is "FILE: reason"), waits for
/// any key and covers the message with the list's red.
void ShowSaveFailure(Console& console, std::string_view fileName, std::string_view failure);

}  // namespace kest
