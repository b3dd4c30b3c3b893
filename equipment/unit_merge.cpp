#include "equipment/unit_merge.h"

#include <algorithm>

namespace kest {
namespace {

/// The three record bytes kept apart from the values; a merge carries them like any field.
struct RawByteField {
  std::string_view name;
  std::vector<std::int16_t> UnitTable::*bytes;
};
constexpr RawByteField kRawByteFields[] = {
    {.name = "RawByte31", .bytes = &UnitTable::RawByte31},
    {.name = "RawByte40", .bytes = &UnitTable::RawByte40},
    {.name = "RawByte41", .bytes = &UnitTable::RawByte41},
};

/// The name as the file holds it: cut to 20 and NUL-filled, so that an empty
/// name and 20 NULs, or a name with and without its filling, compare equal.
std::string NameField(const UnitTable& table, int unit) {
  std::string name = table.UnitNames[static_cast<std::size_t>(unit)].substr(0, kNameLength);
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
  if (base.UnitCount != ours.UnitCount || base.UnitCount != theirs.UnitCount) {
    result.problem = "the unit counts differ: " + std::to_string(base.UnitCount) + " loaded, " +
                     std::to_string(ours.UnitCount) + " in the editor, " + std::to_string(theirs.UnitCount) +
                     " on disk";
    return result;
  }
  result.merged = true;
  result.table = ours;
  UnitTable& merged = result.table;
  const auto number = [](std::int32_t value) { return std::to_string(value); };
  const auto same = [](const std::string& name) { return name; };
  for (int unit = 1; unit <= base.UnitCount; ++unit) {
    const auto i = static_cast<std::size_t>(unit);
    MergeField(
        result, unit, "name", NameField(base, unit), NameField(ours, unit), NameField(theirs, unit),
        [&](const std::string& name) { merged.UnitNames[i] = name; }, same);
    for (const RecordField& field : kRecordFields) {
      MergeField(
          result, unit, field.name, ReadSlot(base.UnitStatsTable[i], field.slot),
          ReadSlot(ours.UnitStatsTable[i], field.slot), ReadSlot(theirs.UnitStatsTable[i], field.slot),
          [&](std::int32_t value) { WriteSlot(merged.UnitStatsTable[i], field.slot, value); }, number);
    }
    for (const RawByteField& raw : kRawByteFields) {
      MergeField(
          result, unit, raw.name, std::int32_t{(base.*raw.bytes)[i]}, std::int32_t{(ours.*raw.bytes)[i]},
          std::int32_t{(theirs.*raw.bytes)[i]},
          [&](std::int32_t value) { (merged.*raw.bytes)[i] = static_cast<std::int16_t>(value); }, number);
    }
    merged.RawRecords[i] = BuildRecord(merged, unit);
  }
  return result;
}

}  // namespace kest
