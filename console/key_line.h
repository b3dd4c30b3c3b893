// The key line a terminal shows outside the 80 x 50 screen when it has a line
// to spare: the keys of the screen in front, and which file and unit these are.
#pragma once

#include <string>

#include "console/screen_notes.h"

namespace kest {

/// The key line in exactly `width` characters of printable ASCII: the keys on
/// the left; the file name, "read-only" when the file cannot be written, "*" while changes are unsaved (with "N changed" when
/// units differ from the file) and "unit N of M" on the right. When it does not fit,
/// hints give way, whole and from the end (never the first, Escape's or F1's), until
/// the mark and the unit fit; then the file name gives way (keeping its end, or going
/// when little of it would be left), then the unit, then the count, then the status.
std::string KeyLineText(const ScreenNotes& notes, int width);

}  // namespace kest
