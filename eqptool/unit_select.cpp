/*
 * Turns what a command line says about units into unit numbers, or into one line saying why it
 * cannot. FindUnit tries its argument as a number first and compares names only when it is none;
 * if no name fits, it measures edit distances to offer the closest. SelectUnits reads all
 * expressions, then marks the listed units in a row of flags, and at last walks the units once, so
 * its result is ascending and free of duplicates however the list was written.
 */
#include "eqptool/unit_select.h"

#include <algorithm>
#include <charconv>

#include "eqptool/unit_csv.h"
#include "equipment/unit_query.h"
#include "text/cp437.h"
#include "text/edit_distance.h"

namespace kest {
namespace {

/// A unit number of 1 to 9 digits, or -1.
int ReadUnitNumber(std::string_view text) {
  // Nine digits at most keep the value within a 32-bit int (999999999 is below 2147483647), so the
  // conversion below cannot overflow and its result needs no check. A sign is no digit, so -1
  // cannot be mistaken for a number read; leading zeros pass, "007" being 7.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos) return -1;
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::string NoSuchUnit(std::string_view written, int unitCount) {
  return "unit " + std::string(written) + " does not exist: the file has units 1 to " + std::to_string(unitCount);
}

std::string NameOf(const UnitTable& table, int unit) {
  return NameToCsv(UnitAt(table, unit).Name);
}

/// A name as it is matched: in any letter case, without trailing blanks and NULs (shown as \u2400).
std::u32string NameKey(std::string_view name) {
  std::u32string key = FoldCase(name);
  while (!key.empty() && (key.back() == U' ' || key.back() == kNulStandIn)) key.pop_back();
  return key;
}

/// "; did you mean ..." with the three names closest to `wanted` (fewer in a smaller file), the
/// first of equals first. Bounded however long `wanted` is: it is cut to the longest name, whose
/// distance from the rest of it the cut leaves out alike for every name, and a name whose length
/// alone puts it farther than the third closest so far is passed over.
std::string Suggestions(const UnitTable& table, std::u32string wanted) {
  std::vector<std::u32string> keys;
  std::size_t longest = 0;
  for (int unit = 1; unit <= UnitCount(table); ++unit) {
    keys.push_back(NameKey(NameOf(table, unit)));
    longest = std::max(longest, keys.back().size());
  }
  if (wanted.size() > longest) wanted.resize(longest);
  std::vector<std::pair<std::size_t, int>> near;  // the closest so far, in order
  for (int unit = 1; unit <= UnitCount(table); ++unit) {
    const std::u32string& key = keys[static_cast<std::size_t>(unit - 1)];
    const std::size_t lengthApart = key.size() > wanted.size() ? key.size() - wanted.size() : wanted.size() - key.size();
    // At least `lengthApart` edits are needed, so the real distance cannot be smaller. Equality is
    // enough to pass over, because a later unit loses a tie to an earlier one.
    if (near.size() == 3 && lengthApart >= near.back().first) continue;
    const std::size_t distance = EditDistance<char32_t>(wanted, key);
    if (near.size() == 3 && distance >= near.back().first) continue;
    // The search ends behind entries of equal distance, which keeps `near` sorted and the lower
    // unit first among equals: a new distance 2 goes between 2 and 4.
    const auto after = std::upper_bound(near.begin(), near.end(), distance,
                                        [](std::size_t d, const auto& entry) { return d < entry.first; });
    near.insert(after, {distance, unit});
    if (near.size() > 3) near.pop_back();
  }
  std::string list;
  for (const auto& [distance, unit] : near) {
    list += (list.empty() ? "" : ", ") + ('"' + NameOf(table, unit) + "\" (" + std::to_string(unit) + ')');
  }
  return list.empty() ? "" : "; did you mean " + list + '?';
}

}  // namespace

std::u32string FoldCase(std::string_view text) {
  std::u32string folded;
  // The loop has no step of its own: NextUtf8Character moves `i` on. Bytes that give no character
  // become U+FFFD, so malformed text is still compared instead of being refused.
  for (std::size_t i = 0; i < text.size();) {
    folded += SmallLetter(NextUtf8Character(text, i).value_or(U'\uFFFD'));
  }
  return folded;
}

std::optional<UnitLookup> FindUnitByNumber(std::string_view argument, int unitCount) {
  const int number = ReadUnitNumber(argument);
  // Nullopt lets FindUnit go on to the names, while a number out of range is a final answer. With
  // 12 units "13" is a problem even if a unit bears that name, but a ten-digit argument is looked
  // up as a name.
  if (number < 0) return std::nullopt;
  if (number < 1 || number > unitCount) return UnitLookup{.problem = NoSuchUnit(argument, unitCount)};
  return UnitLookup{.unit = number};
}

UnitLookup FindUnit(const UnitTable& table, std::string_view argument) {
  if (const std::optional<UnitLookup> numbered = FindUnitByNumber(argument, UnitCount(table))) return *numbered;
  const std::u32string wanted = NameKey(argument);
  std::vector<int> named;
  for (int unit = 1; unit <= UnitCount(table); ++unit) {
    if (NameKey(NameOf(table, unit)) == wanted) named.push_back(unit);
  }
  if (named.empty()) return {.problem = "no unit is named \"" + std::string(argument) + '"' + Suggestions(table, wanted)};
  if (named.size() > 1) {
    std::string list;
    for (int unit : named) list += (list.empty() ? "" : ", ") + std::to_string(unit);
    return {.problem = '"' + std::string(argument) + "\" names " + std::to_string(named.size()) + " units: " + list +
                       "; give one by its index"};
  }
  return {.unit = named.front()};
}

// `nameGiven` is asked rather than whether `name` is empty: an empty name counts as given here,
// though SelectUnits then finds it in every name.
bool SelectsSome(const SelectionAsked& asked) { return !asked.units.empty() || asked.nameGiven || !asked.where.empty(); }

UnitSelection SelectUnits(const UnitTable& table, const SelectionAsked& asked) {
  UnitSelection selection;
  // Every expression is read before any unit is looked at: a malformed one is said once.
  std::vector<UnitQuery> queries;
  const QueryReading reading{.terms = asked.shown ? ValueTerms::Shown : ValueTerms::Stored,
                             .switchToShown = "read with --shown",
                             .switchToStored = "read without --shown"};
  for (const std::string& expression : asked.where) {
    ParsedQuery parsed = ParseUnitQuery(expression, reading);
    if (!parsed.problem.empty()) {
      selection.problem = "--where " + parsed.problem;
      return selection;
    }
    queries.push_back(std::move(parsed.query));
  }
  std::string_view list = asked.units;
  // One flag more than there are units lets a unit number be the index; flag 0 is not used.
  // Without a list all flags start true, otherwise the list sets them.
  std::vector<bool> chosen(static_cast<std::size_t>(UnitCount(table)) + 1, list.empty());
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    const std::size_t dash = item.find('-');
    const std::string_view firstText = item.substr(0, dash);
    // A single number serves as both ends, so "3" runs from 3 to 3. Only the first dash splits:
    // "1-2-3" leaves "2-3" as the end, which is no number.
    const std::string_view lastText = dash == std::string_view::npos ? item : item.substr(dash + 1);
    const int first = ReadUnitNumber(firstText);
    const int last = ReadUnitNumber(lastText);
    // A comma with nothing after it has to be caught here, since the loop would end on the empty
    // rest without noticing it.
    if (first < 0 || last < 0 || (comma != std::string_view::npos && list.empty())) {
      selection.problem = "--units: \"" + std::string(item) + "\" is not a unit or a range of units like 10-20";
      return selection;
    }
    // Both ends are checked before any flag is set, as a number of up to nine digits could
    // otherwise index far past `chosen`.
    for (const auto& [value, text] : {std::pair{first, firstText}, std::pair{last, lastText}}) {
      if (value < 1 || value > UnitCount(table)) {
        selection.problem = "--units: " + NoSuchUnit(text, UnitCount(table));
        return selection;
      }
    }
    if (first > last) {
      selection.problem = "--units: " + std::string(item) + " is not a range: it ends before it starts";
      return selection;
    }
    // Overlapping items set the same flag again, so "10-12,3,2-4" gives 2, 3, 4, 10, 11, 12.
    for (int unit = first; unit <= last; ++unit) chosen[static_cast<std::size_t>(unit)] = true;
  }
  // FoldCase rather than NameKey: trailing blanks in the asked text are part of what must be
  // found.
  const std::u32string wanted = FoldCase(asked.name);
  for (int unit = 1; unit <= UnitCount(table); ++unit) {
    if (!chosen[static_cast<std::size_t>(unit)]) continue;
    if (asked.nameGiven && FoldCase(NameOf(table, unit)).find(wanted) == std::u32string::npos) continue;
    if (!UnitMatchesAll(queries, UnitAt(table, unit), unit)) continue;
    selection.units.push_back(unit);
  }
  return selection;
}

}  // namespace kest
