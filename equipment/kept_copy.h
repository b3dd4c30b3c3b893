// Work an earlier run left behind, as it would be restored on the file as it is
// now: a rescue copy written when the run ended early, or the journal of a run
// that was killed. The start-up window and `eqptool kept` offer each one; the
// code that reads a kind of copy fills these in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "equipment/file_system.h"
#include "equipment/unit_history.h"
#include "equipment/unit_merge.h"

namespace kest {

/// One rescue copy or journal found at start.
struct KeptCopy {
  enum class Kind { Rescue, Journal };
  Kind kind = Kind::Rescue;
  std::string path;                 ///< the copy or journal itself
  std::vector<std::string> alsoRemoved;  ///< files that go with it (a short name's .path record, its provenance)
  std::int64_t writtenNanoseconds = 0;   ///< when it was last written, since the epoch
  FileStatus listed;  ///< the copy as it was read: it is removed only while its name still leads to this file
  /// False for a rescue copy written by an older version, which records no base: every
  /// difference from the file as it is now is a change.
  bool provenance = true;
  bool otherFile = false;         ///< its base is another file than the one now at this name (by identity)
  bool fileChangedSince = false;  ///< the file is no longer as the copy's base: merged field by field
  int unitsThen = 0;              ///< the units of the file the copy began on; 0 when unknown
  /// Each unit the restore changes, in unit order: `before` the file as it is now, `after` as restored.
  HistoryStep changes;
  int theirsChanged = 0;                   ///< fields only another program changed since the base, kept as they are
  std::vector<MergeConflict> bothChanged;  ///< fields another program changed too, where the copy's value was taken
  std::string heldBy;  ///< a newer copy whose changes include all of this one's; empty when none
  std::string problem; ///< why it cannot be restored; empty when it can
};

/// How removing a kept copy went.
enum class CopyRemoval {
  Removed,       ///< none of its files is left
  ChangedSince,  ///< its name no longer leads to the file that was read: left alone, to be offered again
  Failed,        ///< a file of it would not go
};

/// A kept copy whose file is gone or is another file now: `eqptool kept --orphans` lists them.
struct OrphanedCopy {
  KeptCopy::Kind kind = KeptCopy::Kind::Rescue;
  std::string path;      ///< the copy
  std::string filePath;  ///< the whole path of the file it was made for, as it recorded it
  std::int64_t writtenNanoseconds = 0;
  std::vector<std::string> alsoRemoved;
  FileStatus listed;
};

/// Another editor that has the file open now, known by the lock on its journal.
struct RunningEditor {
  std::string journalPath;
  std::int64_t processId = 0;           ///< 0 when its journal does not say
  std::int64_t sinceNanoseconds = 0;    ///< when its first unsaved change was journalled
  int unitsChanged = 0;                 ///< units its journal changes
};

}  // namespace kest
