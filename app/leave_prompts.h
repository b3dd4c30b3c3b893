// Leaving: "Save changes" when there are unsaved changes, then "Really quit?".
#pragma once

#include <string_view>

#include "app/session.h"
#include "console/console.h"

namespace kest {

/// Where the leave sequence ends.
enum class LeaveResult {
  BackToList,  ///< the user went back, or a save failed
  Quit,        ///< "Really quit?" was answered "Yes"
};

/// The answers to a Yes/No prompt.
enum class Answer { Yes, No, Escape };

/// Prints `question` in the prompt window, drawn already, and lets the user pick Yes or No;
/// `choice` keeps the highlighted answer however the prompt is left.
[[nodiscard]] Answer AskPrompt(Console& console, std::string_view question, PromptChoice& choice);

/// Runs the save and quit prompts over the list; each opens on the answer it was left on.
[[nodiscard]] LeaveResult LeaveSequence(Console& console, Session& session);

}  // namespace kest
