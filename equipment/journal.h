// The journal: while there are unsaved changes, every step of the history is
// also appended to a file and made durable before the next key is read, so that
// a kill -9 or a power cut loses no change the screen had shown. Read back at the
// next start, it is offered as a kept copy. Knows nothing of the screen.
//
// Format, little-endian: a header ("KESTJNL1", the file's whole path, its device,
// inode, size, modification time and a hash of its records as loaded or last saved,
// a checksum of all that), then one record per step (its length, the number of unit
// changes, each unit's number and its 50-byte record before and after, a checksum of
// all that). A record cut short or not matching its checksum ends what is read.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "equipment/equipment_file.h"
#include "equipment/file_system.h"
#include "equipment/kept_copy.h"
#include "equipment/rescue.h"
#include "equipment/unit_history.h"
#include "equipment/unit_tables.h"

namespace kest {

/// The ending of a journal's name: FILE.journal, FILE.journal.1, ...
inline constexpr std::string_view kJournalSuffix = ".journal";

/// The file as a journal's steps start from: as loaded or last saved.
struct JournalIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;
  std::uint64_t recordsHash = 0;  ///< Fnv1aHash of records 1 to UnitCount
  friend bool operator==(const JournalIdentity&, const JournalIdentity&) = default;
};

/// The identity of the file `loaded` describes.
JournalIdentity IdentityOf(const LoadedFile& loaded);

/// The bytes of a journal's header for the file at `wholePath`.
std::string JournalHeader(const std::string& wholePath, const JournalIdentity& identity);
/// The bytes of one step's record.
std::string JournalRecord(const HistoryStep& step);

/// What a journal's bytes hold: the header and every whole record before a tear.
struct JournalContents {
  bool headerWhole = false;  ///< false: nothing else is filled in
  std::string path;          ///< the file's whole path, as the header names it
  JournalIdentity identity;
  std::vector<HistoryStep> steps;
  bool torn = false;  ///< bytes after the last whole record were left out
};

/// Reads a journal's bytes; never throws on bad ones.
JournalContents ReadJournalBytes(std::string_view bytes);

/// This run's journal, created at the first unsaved step it takes.
struct Journal {
  std::string path;        ///< the journal; empty while there is none
  std::string recordPath;  ///< the `.path` record beside a short name, or empty
  int handle = -1;
  std::int64_t end = 0;        ///< where the next record goes
  std::uint64_t saves = 0;     ///< the history's `saves` it follows: after a save it starts afresh
  std::set<int> touched;       ///< every unit a record of it changed
  bool behind = false;         ///< a write failed: the next one starts from what differs from the file
  std::string problem;         ///< why the last write failed; empty while all is well
  std::vector<std::string> unremoved;  ///< earlier journals of this run whose removal failed: tried again
};

/// Appends the steps the history made since the last call and makes them durable:
/// creates the journal at the first one (beside the file, else in the state or temporary
/// folder, at the first free name), removes it after a save or when nothing is unsaved.
/// Writes nothing when nothing changed. A failure is kept in `problem`, never thrown.
void SyncJournal(Journal& journal, FileSystem& files, UnitHistory& history, const UnitTable& table,
                 const std::string& fileName, const LoadedFile& loaded, const RescuePlaces& places);

/// Closes and removes the journal, so it is not offered at the next start; one made after it
/// starts with everything that differs from the file.
void RemoveJournal(Journal& journal, FileSystem& files);

/// The journals of `fileName` kept from earlier runs that are the user's own, are not links,
/// name this file and are not held by a running editor, newest first: each with what its
/// restore would change on `now`. The steps are replayed exactly while the file is as the
/// journal began; else merged field by field with the file as it is now.
std::vector<KeptCopy> JournalCopies(FileSystem& files, const std::string& fileName, const UnitTable& now,
                                    const LoadedFile& loadedNow, const RescuePlaces& places);

}  // namespace kest
