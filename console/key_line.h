// The key line a terminal shows outside the 80 x 50 screen when it has a line
// to spare: the keys of the screen in front, and which file and unit these are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/screen_notes.h"

namespace kest {

/// A warning the key line shows while it holds, and what the help window says of it.
struct KeyLineWarning {
  std::string_view mark;
  bool (ScreenNotes::*shown)() const;
  std::string_view help[2];
};

/// Every warning, in the order the key line shows them.
inline constexpr KeyLineWarning kKeyLineWarnings[] = {
    {.mark = "another editor", .shown = &ScreenNotes::OtherEditor,
     .help = {"another editor: another kestedit has this file open too;",
              "  a save here and one there would overwrite each other."}},
    {.mark = "no crash copy", .shown = &ScreenNotes::NoCrashCopy,
     .help = {"no crash copy: no journal holds the unsaved changes; a kill",
              "  or a power cut would lose them. Saving keeps them."}},
};

/// The lines the help window adds for the warnings the key line shows now.
std::vector<std::string_view> WarningLines(const ScreenNotes& notes);

/// The key line in exactly `width` characters of printable ASCII: the keys on
/// the left; the file name, "read-only" when the file cannot be written, "*" while changes are unsaved (with "N changed" when
/// units differ from the file) and "unit N of M" on the right. When it does not fit,
/// hints give way, whole and from the end (never the first, Escape's or F1's), until
/// the warnings, the file name, the mark and the unit fit; then the file name is cut (keeping its end,
/// or going when little of it would be left), then the unit goes, then the count, then the status.
std::string KeyLineText(const ScreenNotes& notes, int width);

/// The window title while `fileName` is open: "kestedit: NAME", and " *" while changes are unsaved.
std::string WindowTitle(std::string_view fileName, bool unsaved);

}  // namespace kest
