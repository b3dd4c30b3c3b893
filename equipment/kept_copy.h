// Work an earlier run left behind, as it would be restored on the file as it is
// now: a rescue copy written when the run ended early, or the journal of a run
// that was killed. The start-up window offers each one; the code that reads a
// kind of copy fills these in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "equipment/unit_history.h"

namespace kest {

/// One rescue copy or journal found at start.
struct KeptCopy {
  enum class Kind { Rescue, Journal };
  Kind kind = Kind::Rescue;
  std::string path;                 ///< the copy or journal itself
  std::vector<std::string> alsoRemoved;  ///< files that go with it (a short name's .path record)
  std::int64_t writtenNanoseconds = 0;   ///< when it was last written, since the epoch
  /// Each unit the restore changes, in unit order: `before` the file as it is now, `after` as restored.
  HistoryStep changes;
  int bothChanged = 0;   ///< fields another program changed too, where the copy's value was taken
  std::string problem;   ///< why it cannot be restored; empty when it can
};

}  // namespace kest
