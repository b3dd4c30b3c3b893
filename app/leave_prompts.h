// Leaving: "Save changes" when there are unsaved changes, then "Really quit?".
#pragma once

#include "app/session.h"
#include "console/console.h"

namespace kest {

/// Where the leave sequence ends.
enum class LeaveResult {
  BackToList,  ///< the user went back, or a save failed
  Quit,        ///< "Really quit?" was answered "Yes"
};

/// Runs the save and quit prompts over the list; each opens on the answer it was left on.
LeaveResult LeaveSequence(Console& console, Session& session);

}  // namespace kest
