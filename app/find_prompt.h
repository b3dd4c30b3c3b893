// Finding a unit by part of its name or by its values: the search itself, and the
// one-line prompt the list opens on "/" to type what to look for.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "equipment/unit_query.h"
#include "equipment/unit_tables.h"

namespace kest {

/// The longest text the find prompt takes: a name, or a selection of a few values.
inline constexpr int kFindTextLimit = 32;

/// The first unit after `from` (step 1) or before it (step -1), round past either end, whose
/// name holds `text` in any letter case, its trailing blanks and NULs left out; nothing when none does.
[[nodiscard]] std::optional<int> FindUnit(const UnitTable& units, std::string_view text, int from, int step);

/// What a typed text looks for: part of a name, or units by their values.
struct Search {
  std::string text;                  ///< as typed
  std::vector<UnitQuery> selection;  ///< every expression must hold; empty: `text` is part of a name
  std::string problem;               ///< the text looks like a selection but is none: what is wrong, and where
};

/// Reads `text`: a selection, in the terms the form shows, when it holds a character of the
/// selection language that no name can hold (= ! < > ~ |), expressions joined with blanks; else part of a name.
[[nodiscard]] Search ReadSearch(std::string_view text);

/// As FindUnit, for a search that ReadSearch read without a problem.
[[nodiscard]] std::optional<int> FindNext(const UnitTable& units, const Search& search, int from, int step);

/// The searches of this run, the last one the default of the next.
struct FindHistory {
  std::vector<std::string> searches;  ///< oldest first; each found a unit when it was made
};

/// How the list asks for a unit: the prompt on "/", the last search again forward (n) or back (N).
enum class FindAsk { Prompt, Next, Previous };

/// Finds the unit the list asks for from `currentUnit`: n and N repeat the last search, opening the
/// prompt with the note that nothing matches when it finds nothing, or when there is none yet. The
/// prompt opens empty with the last search as its default (Enter on nothing repeats it), Up and Down
/// recall the searches of `history`; it closes on a unit found (and keeps its search) or on Escape,
/// putting the screen back.
[[nodiscard]] std::optional<int> FindFromList(Console& console, const UnitTable& units, int currentUnit, FindHistory& history,
                                FindAsk ask);

}  // namespace kest
