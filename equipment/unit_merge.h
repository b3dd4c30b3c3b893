// The three-way merge of unit tables: what another program changed on disk
// and what this one changed in memory, both against what was loaded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "equipment/unit_tables.h"

namespace kest {

/// One field that both sides changed to different values; the merge kept ours.
struct MergeConflict {
  int unit = 0;            ///< 1 to UnitCount
  std::string_view field;  ///< "name", a `UnitStats` field name, or RawByte31/40/41
  // Names are the 20-byte fields (NUL-filled); numbers are decimal text.
  std::string base;
  std::string ours;
  std::string theirs;
};

/// What a merge made of three tables.
struct MergeResult {
  bool merged = false;   ///< false: refused, `problem` says why, `table` is empty
  /// Why the tables cannot be merged (their unit counts differ): a verdict on what was read, no file failure.
  std::string problem;
  UnitTable table;       ///< units 1..n merged
  std::vector<MergeConflict> conflicts;  ///< in unit order, then record order
  int takenFromTheirs = 0;               ///< fields that only the other side changed
};

/// Merges field by field: a field only one side changed takes that side's
/// value, one both changed alike takes it too, and one both changed to
/// different values keeps ours and is listed. Refused when the unit counts differ.
[[nodiscard]] MergeResult MergeUnits(const UnitTable& base, const UnitTable& ours, const UnitTable& theirs);

}  // namespace kest
