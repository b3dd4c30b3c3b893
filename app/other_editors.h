// The window at start when another kestedit has the same file open: opened
// read-only nothing can be changed here, opened anyway a warning stays in the
// key line, or the program ends before anything is done.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "console/console.h"
#include "equipment/kept_copy.h"

namespace kest {

/// What the user answered about the other editors.
enum class OtherEditorAnswer { ReadOnly, OpenAnyway, Quit };

/// The window's lines below its heading: which process, since when, its unsaved changes.
[[nodiscard]] std::vector<std::string> OtherEditorLines(std::span<const RunningEditor> editors);

/// Shows who else has `fileName` open over the list and waits for an answer: Left and Right move
/// the highlight, Enter takes it, a click takes an answer, r, o and q name one, Escape quits.
/// Covered with the list's red afterwards. `editors` is not empty.
[[nodiscard]] OtherEditorAnswer AskAboutOtherEditors(Console& console, const std::string& fileName,
                                       std::span<const RunningEditor> editors);

}  // namespace kest
