#include "equipment/unit_merge.h"

#include <algorithm>

#include "equipment/unit_fields.h"

namespace kest {
namespace {

/// The name as the file holds it: cut to 20 and NUL-filled, so that an empty
/// name and 20 NULs, or a name with and without its filling, compare equal.
std::string NameField(const Unit& unit) {
  std::string name = unit.Name.substr(0, kNameLength);
  PadNameWithNuls(name);
  return name;
}

/// Merges one field of one unit; `choose` writes the chosen side's value into the result.
template <class Value, class Choose, class Text>
void MergeField(MergeResult& result, int unit, std::string_view field, const Value& base, const Value& ours,
                const Value& theirs, Choose choose, Text text) {
  if (theirs == base || theirs == ours) {
    choose(ours);
  } else if (ours == base) {
    choose(theirs);  // only the other side changed it
    ++result.takenFromTheirs;
  } else {
    choose(ours);
    result.conflicts.push_back(
        {.unit = unit, .field = field, .base = text(base), .ours = text(ours), .theirs = text(theirs)});
  }
}

}  // namespace

MergeResult MergeUnits(const UnitTable& base, const UnitTable& ours, const UnitTable& theirs) {
  MergeResult result;
  if (UnitCount(base) != UnitCount(ours) || UnitCount(base) != UnitCount(theirs)) {
    result.problem = "the unit counts differ: " + std::to_string(UnitCount(base)) + " loaded, " +
                     std::to_string(UnitCount(ours)) + " in the editor, " + std::to_string(UnitCount(theirs)) +
                     " on disk";
    return result;
  }
  result.merged = true;
  result.table = ours;
  UnitTable& merged = result.table;
  const auto numberText = [](std::int32_t value) { return std::to_string(value); };
  const auto same = [](const std::string& name) { return name; };
  for (int number = 1; number <= UnitCount(base); ++number) {
    const Unit& was = UnitAt(base, number);
    const Unit& mine = UnitAt(ours, number);
    const Unit& other = UnitAt(theirs, number);
    Unit& unit = UnitAt(merged, number);
    MergeField(
        result, number, "name", NameField(was), NameField(mine), NameField(other),
        [&](const std::string& name) { unit.Name = name; }, same);
    for (const RecordField& field : kRecordFields) {
      MergeField(
          result, number, field.name, ReadSlot(was.Stats, field.slot), ReadSlot(mine.Stats, field.slot),
          ReadSlot(other.Stats, field.slot), [&](std::int32_t value) { WriteSlot(unit.Stats, field.slot, value); },
          numberText);
    }
    for (const RawByteField& raw : kRawByteFields) {
      MergeField(
          result, number, raw.name, std::int32_t{was.*raw.byte}, std::int32_t{mine.*raw.byte},
          std::int32_t{other.*raw.byte},
          [&](std::int32_t value) { unit.*raw.byte = static_cast<std::uint8_t>(value); }, numberText);
    }
  }
  return result;
}

}  // namespace kest
