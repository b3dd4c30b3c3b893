// Saving from the leave prompt: the file is checked against what was loaded
// first, so that another program's changes are neither lost nor overwritten
// unasked, and a save never goes into a different file.
#pragma once

#include <string>

#include "app/session.h"
#include "console/console.h"

namespace kest {

/// Saves the session's units into its file and marks the history saved; true when saved.
/// A file changed by another program asks Merge, Overwrite or Cancel; a deleted
/// file is created again; a replaced or unusable one, or a failed save, shows
/// why in a window and leaves the changes pending. Called from the save
/// prompt, which it covers before any window of its own.
[[nodiscard]] bool SaveSession(Console& console, Session& session);

/// When a save was refused and the changes are still unsaved at the end, writes them to a
/// rescue copy and gives the line that says so (or why that failed); empty otherwise.
[[nodiscard]] std::string LeaveAfterRefusedSave(Session& session);

}  // namespace kest
