// The journal: while there are unsaved changes, every step of the history is
// also appended to a file before the next key is read, so that a kill -9 loses no
// change the screen had shown; its sync runs on a thread of its own (SyncWorker),
// so that a power cut loses at most the changes since the sync in flight. Read back at the
// next start, it is offered as a kept copy. Its bytes are a provenance
// (provenance.h): a header naming the file and its base, then one record per
// step. The running editor holds an exclusive lock on it, so a second one can
// tell it is in use. Knows nothing of the screen.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "equipment/equipment_file.h"
#include "equipment/file_system.h"
#include "equipment/kept_copy.h"
#include "equipment/sync_worker.h"
#include "equipment/provenance.h"
#include "equipment/rescue.h"
#include "equipment/results.h"
#include "equipment/unit_history.h"
#include "equipment/unit_tables.h"

namespace kest {

/// The ending of a journal's name: FILE.journal, FILE.journal.1, ...
inline constexpr std::string_view kJournalSuffix = ".journal";

/// This run's journal, created at the first unsaved step it takes.
struct Journal {
  std::string path;        ///< the journal; empty while there is none
  std::string recordPath;  ///< the `.path` record beside a short name, or empty
  int handle = -1;
  std::int64_t end = 0;        ///< where the next record goes
  std::uint64_t saves = 0;     ///< the history's `saves` it follows: after a save it starts afresh
  std::set<int> touched;       ///< every unit a record of it changed
  bool behind = false;         ///< a write failed: the next one starts from what differs from the file
  FileResult written;          ///< the last write or sync, empty while all is well, else "NAME: what failed"
  std::string failedAt;        ///< the name `written` names: the journal, or the one it could not be made under
  std::vector<std::string> unremoved;  ///< earlier journals of this run whose removal failed: tried again
  bool syncAside = false;      ///< its records and a new one's name are synced by a worker thread (a file system two threads may call)
  bool syncFailed = false;     ///< a sync of the worker failed: the next step goes to a new journal
  std::string folder;          ///< the folder it was made in, as its place names it ("" beside a file named bare)
  std::optional<std::string> syncFailedIn;  ///< the folder of the last journal whose sync failed: tried last next time
  std::shared_ptr<SyncWorker> worker;  ///< syncs the open handle while syncAside; stopped before it is closed
};

/// Appends the steps the history made since the last call and makes them durable (with
/// `syncAside`, asks the worker to: a failure of its sync is reported at the next call):
/// creates the journal at the first one (in the places of FoldersToWrite, at the first free
/// name of the first place that takes its header and steps; with `syncAside` the syncs of
/// its bytes and its folder are the worker's too, its first), removes it after a save or when
/// nothing is unsaved. Where the journal will not take the steps (or has grown past
/// kJournalFreshAfter), a new one with all that differs from the file replaces it. Writes
/// nothing when nothing changed. A failure is kept in `written`, never thrown, and tried again
/// at the next change; `written` clears once a journal holds every step again.
void SyncJournal(Journal& journal, FileSystem& files, UnitHistory& history, const UnitTable& table,
                 const std::string& fileName, const LoadedFile& loaded, const RescuePlaces& places);

/// Waits for the journal's syncs in flight, as leaving, saving and rescuing must; a failed one is
/// kept in `written`, as a failed write is.
void FinishJournalSyncs(Journal& journal);

/// What the journal's last write or sync failed of, without the name in front: for a window or a line
/// that says it is the journal's; empty while all is well.
[[nodiscard]] std::string JournalFailureReason(const Journal& journal);

/// True when a running editor holds the lock of the journal open as `handle`. Where it is free a shared lock is
/// taken for a moment, until `handle` is closed; a new journal waits that moment out.
[[nodiscard]] bool JournalInUse(FileSystem& files, int handle);

/// The journals of `fileName` that a running editor holds locked, read without taking the lock.
[[nodiscard]] std::vector<RunningEditor> JournalsInUse(FileSystem& files, const std::string& fileName, const RescuePlaces& places,
                                                      std::vector<FolderListing>* listed = nullptr);

/// Waits for its syncs, closes and removes the journal, so it is not offered at the next start; one made after it
/// starts with everything that differs from the file.
void RemoveJournal(Journal& journal, FileSystem& files);

/// The journals of `fileName` kept from earlier runs, found through any of its names
/// (FoldersToSearch), that are the user's own (OpenOwnCopy), name this file by path or identity
/// and are not held by a running editor, newest first: each with what its restore would change
/// on `now` (ReplayOnto). One that fails the checks on what was opened says why in `problem`.
/// Folders are listed once (OwnCopiesIn), in `listed` when given.
[[nodiscard]] std::vector<KeptCopy> JournalCopies(FileSystem& files, const std::string& fileName, const UnitTable& now,
                                    const LoadedFile& loadedNow, const RescuePlaces& places,
                                    std::vector<FolderListing>* listed = nullptr);

}  // namespace kest
