// Finding a unit by part of its name: the search itself, and the one-line
// prompt the list opens on "/" to type what to look for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "equipment/unit_tables.h"

namespace kest {

/// The longest text the find prompt takes: a whole name.
inline constexpr int kFindTextLimit = 20;

/// The first unit after `from` (step 1) or before it (step -1), round past either end, whose
/// name holds `text` in any letter case, its trailing blanks and NULs left out; nothing when none does.
[[nodiscard]] std::optional<int> FindUnit(const UnitTable& units, std::string_view text, int from, int step);

/// Runs the find prompt over the list until a unit after `currentUnit` is found (Enter) or Escape,
/// and puts the screen back. `text` is what the prompt opens with and keeps what was found with;
/// Escape leaves it as it was. `noMatch` opens it with the note that nothing matched shown.
[[nodiscard]] std::optional<int> FindPrompt(Console& console, const UnitTable& units, int currentUnit, std::string& text,
                              bool noMatch);

}  // namespace kest
