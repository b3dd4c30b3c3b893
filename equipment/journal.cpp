#include "equipment/journal.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "equipment/copy_trust.h"

namespace kest {
namespace {

/// What differs from the file now, as one step: every unit the journal touched or the file's
/// record differs from, from the file's record to what the table holds. Written first after
/// a journal fell behind, it makes what follows a replay of the table as it is.
HistoryStep CatchUpStep(const Journal& journal, const UnitHistory& history, const UnitTable& table) {
  std::set<int> units = journal.touched;
  for (const auto& [unit, saved] : history.savedRecords) units.insert(unit);
  HistoryStep step;
  for (const int unit : units) {
    const RawRecord now = BuildRecord(UnitAt(table, unit));
    const RawRecord* saved = SavedRecordOf(history, unit);
    step.push_back({.unit = unit, .before = saved != nullptr ? *saved : now, .after = now});
  }
  return step;
}

/// The worker that syncs `journal`'s open handle, started at its first request.
SyncWorker& WorkerOf(Journal& journal, FileSystem& files) {
  if (journal.worker == nullptr) {
    journal.worker = std::make_shared<SyncWorker>();
    StartSyncWorker(*journal.worker, files, journal.handle);
  }
  return *journal.worker;
}

/// Ends the worker of `journal`'s handle, so that the handle can be closed.
void StopWorker(Journal& journal) {
  if (journal.worker != nullptr) StopSyncWorker(*journal.worker);
  journal.worker.reset();
}

/// Keeps `error` as the journal's failure, naming `name`.
void NoteFailure(Journal& journal, const std::string& name, int error) {
  journal.written = FileFailure(name, SystemReason(error));
  journal.failedAt = name;
}

/// Keeps a failed sync of the worker as the journal's failure: the records it was to make durable
/// may be lost to a power cut, so a new journal will take all that differs.
void NoteSyncFailure(Journal& journal, int error) {
  if (error == 0) return;
  NoteFailure(journal, journal.path, error);
  journal.syncFailedIn = journal.folder;
  journal.behind = true;
  journal.syncFailed = true;
}

/// Closes `journal`'s handle and removes its names.
void Discard(Journal& journal, FileSystem& files) {
  StopWorker(journal);
  if (journal.handle >= 0) IgnoreResult(files.Close(journal.handle), "what it holds is being given up");
  journal.handle = -1;
  // A journal without a whole header is never read as one, so one that will not go does no harm.
  IgnoreResult(files.Remove(journal.path), "a journal not whole is never read");
  if (!journal.recordPath.empty()) IgnoreResult(files.Remove(journal.recordPath), "a record names no copy by itself");
  journal.path.clear();
  journal.recordPath.clear();
}

/// Creates the journal and its `.path` record under the first free name of `place`.
int CreateIn(Journal& journal, FileSystem& files, const RescueFolder& place, const FileStatus& of) {
  if (!ReadyFolder(files, place)) return EACCES;
  const bool recorded = !place.recordNames.empty();
  for (std::size_t i = 0; i < place.names.size(); ++i) {
    if (recorded) {
      const int error = WriteNewFile(files, place.recordNames[i], of, place.record, place.widest);
      if (error == EEXIST) continue;
      if (error != 0) return error;
    }
    const int error = CreateCopyFile(files, place.names[i], of, journal.handle, place.widest);
    if (error == 0) {
      journal.path = place.names[i];
      journal.recordPath = recorded ? place.recordNames[i] : std::string();
      journal.folder = place.folder;
      // A second editor sees a running one's journal as taken. The lock lies beyond the data (on
      // Windows a lock bars reading what it covers), and waits out another start's look at it. One
      // that cannot be locked would be offered to that editor as a journal left behind: it is not used.
      const int locked = files.WaitForLock(journal.handle, LockKind::Exclusive, 200);
      if (locked != 0) Discard(journal, files);
      return locked;
    }
    if (recorded) IgnoreResult(files.Remove(place.recordNames[i]), "a record names no copy by itself");
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

/// Creates a new journal holding its header and `records`, synced (`aside`: written, its syncs asked of
/// the worker): in the first place that takes all of it. A place that refuses the name, or runs out of
/// room for the bytes, is left for the next; one whose sync failed last time is tried last.
int Create(Journal& journal, FileSystem& files, const std::string& fileName, const LoadedFile& loaded,
           const RescuePlaces& places, const std::string& records, bool aside) {
  int error = EACCES;
  std::vector<RescueFolder> folders = FoldersToWrite(files, fileName, loaded.status, places, kJournalSuffix);
  std::stable_partition(folders.begin(), folders.end(),
                        [&](const RescueFolder& place) { return place.folder != journal.syncFailedIn; });
  for (const RescueFolder& place : folders) {
    // What a failure here names: the place's first name until a journal is made in it, then that journal.
    journal.failedAt = place.names.empty() ? place.folder : place.names.front();
    error = CreateIn(journal, files, place, loaded.status);
    if (error != 0) continue;
    journal.failedAt = journal.path;
    FileStatus created;
    error = files.StatusOf(journal.handle, created);
    const std::string header = ProvenanceHeader(
        {.path = WholePath(LinkTarget(files, fileName)), .base = IdentityOf(loaded),
         .units = static_cast<int>(loaded.records.size() / kRecordSize), .processId = files.ProcessId(),
         .createdNanoseconds = created.modifiedNanoseconds});
    const std::string bytes = header + records;
    if (error == 0) error = files.WriteAt(journal.handle, bytes.data(), bytes.size(), 0);
    if (error == 0 && aside) {
      // Written, the header and steps are in the kernel: a kill -9 cannot lose them. The disk is the worker's,
      // its name's folder included, before any later request.
      journal.end = static_cast<std::int64_t>(bytes.size());
      AskForSyncOfNew(WorkerOf(journal, files), journal.path);
      return 0;
    }
    if (error == 0) error = files.SyncData(journal.handle);
    if (error == 0) error = files.SyncFolderOf(journal.path);  // so that the name outlasts a power cut too
    if (error == 0) {
      journal.end = static_cast<std::int64_t>(bytes.size());
      return 0;
    }
    Discard(journal, files);  // without its header and steps it is nobody's
  }
  return error;
}

/// Removes `path`, or keeps it to be tried again: a journal of a state the file has moved past must not stay.
void RemoveOrKeep(Journal& journal, FileSystem& files, const std::string& path) {
  if (const int error = files.Remove(path); error != 0 && error != ENOENT) journal.unremoved.push_back(path);
}

/// Tries again to remove what would not go before.
void RemoveLeftBehind(Journal& journal, FileSystem& files) {
  for (const std::string& path : std::exchange(journal.unremoved, {})) RemoveOrKeep(journal, files, path);
}

/// Appends `records` to the open journal and syncs them, or asks the worker to; a failure cuts off
/// what part of them landed.
int Append(Journal& journal, FileSystem& files, const std::string& records) {
  int error = files.WriteAt(journal.handle, records.data(), records.size(), journal.end);
  if (error == 0 && journal.syncAside) {
    // Written, the records are in the kernel: a kill -9 cannot lose them. The disk is the worker's.
    AskForSync(WorkerOf(journal, files));
    return 0;
  }
  if (error == 0) error = files.SyncData(journal.handle);
  // A torn record would end what is read, and one not synced is not safe: cut it off.
  if (error != 0 && files.SetLength(journal.handle, journal.end) != 0) RemoveJournal(journal, files);
  return error;
}

std::string RecordsOf(const std::vector<HistoryStep>& steps) {
  std::string records;
  for (const HistoryStep& step : steps) records += ProvenanceRecord(step);
  return records;
}

}  // namespace

void FinishJournalSyncs(Journal& journal) {
  if (journal.worker != nullptr) NoteSyncFailure(journal, WaitForSyncs(*journal.worker));
}

std::string JournalFailureReason(const Journal& journal) { return WhatFailed(journal.written, journal.failedAt); }

void RemoveJournal(Journal& journal, FileSystem& files) {
  RemoveLeftBehind(journal, files);
  StopWorker(journal);  // a handle is never closed under a sync in flight
  journal.syncFailed = false;
  if (journal.path.empty()) return;
  if (journal.handle >= 0) IgnoreResult(files.Close(journal.handle), "what it holds is no longer needed");
  RemoveOrKeep(journal, files, journal.path);
  if (!journal.recordPath.empty()) RemoveOrKeep(journal, files, journal.recordPath);
  // The removal is not synced: a journal a power cut brings back is checked against the file
  // like any other and its steps merged onto the file as it is then, so nothing is lost by it,
  // and no save or undo waits for the disk a second time for it.
  journal.path.clear();
  journal.recordPath.clear();
  journal.handle = -1;
  journal.end = 0;
  journal.touched.clear();
  journal.behind = true;  // a journal made after this starts from all that differs, unless a save says otherwise
}

void SyncJournal(Journal& journal, FileSystem& files, UnitHistory& history, const UnitTable& table,
                 const std::string& fileName, const LoadedFile& loaded, const RescuePlaces& places) {
  std::vector<HistoryStep> steps = TakeUnjournaled(history);
  const bool lost = history.unjournaledLost;
  history.unjournaledLost = false;
  if (journal.saves != history.saves) {
    // A save wrote every step: the next journal starts from the file as saved.
    RemoveJournal(journal, files);
    journal.saves = history.saves;
    journal.behind = false;
  }
  if (!HasUnsavedChanges(history)) {
    // Undone back to the file: nothing to restore, and nothing to offer at the next start.
    RemoveJournal(journal, files);
    journal.behind = false;
    return;
  }
  // A sync of the worker that failed since the last call is this journal's failure.
  if (journal.worker != nullptr) NoteSyncFailure(journal, TakeSyncFailure(*journal.worker));
  if (steps.empty() && !lost) return;  // a key that changed nothing writes nothing
  if (lost || journal.behind) steps = {CatchUpStep(journal, history, table)};
  RemoveLeftBehind(journal, files);
  const auto held = [&](Journal& holder, const std::vector<HistoryStep>& written) {
    for (const HistoryStep& step : written) {
      for (const UnitChange& change : step) holder.touched.insert(change.unit);
    }
    holder.behind = false;
    holder.written = {};
    holder.failedAt.clear();
  };
  std::string records = RecordsOf(steps);
  int error = 0;
  if (journal.handle >= 0 && !journal.syncFailed &&
      journal.end + static_cast<std::int64_t>(records.size()) <= kJournalFreshAfter) {
    error = Append(journal, files, records);
    if (error == 0) {
      journal.end += static_cast<std::int64_t>(records.size());
      held(journal, steps);
      return;
    }
  }
  // No journal yet, one grown long, or one that would not take the steps (a full disk, say):
  // a new one, wherever there is room, with all that differs; the old one goes once it is whole.
  if (journal.handle >= 0) {
    steps = {CatchUpStep(journal, history, table)};
    records = RecordsOf(steps);
  }
  Journal fresh{.saves = journal.saves, .unremoved = std::move(journal.unremoved), .syncAside = journal.syncAside,
                .syncFailedIn = journal.syncFailedIn};
  // One that replaces a journal is synced before that one goes, so that a power cut leaves one of them.
  error = Create(fresh, files, fileName, loaded, places, records, fresh.syncAside && journal.path.empty());
  if (error == 0) {
    RemoveJournal(journal, files);
    fresh.unremoved.insert(fresh.unremoved.end(), journal.unremoved.begin(), journal.unremoved.end());
    journal = std::move(fresh);
    held(journal, steps);
    return;
  }
  journal.unremoved = std::move(fresh.unremoved);
  NoteFailure(journal, fresh.failedAt, error);
  journal.behind = true;
}

namespace {

/// A journal found at one of the file's names, opened and checked.
struct OpenedJournal {
  std::string problem;  ///< why it is not used, when it is at least the user's own name
  FileStatus status;
  ProvenanceContents contents;
  bool held = false;  ///< a running editor holds its lock
};

}  // namespace

bool JournalInUse(FileSystem& files, int handle) {
  // Shared: another start looking at the same journal at this moment takes it shared too, and is no editor.
  return files.WaitForLock(handle, LockKind::Shared, 0) == EWOULDBLOCK;
}

namespace {

/// Opens and reads the journal `name`, locked by a running editor or not as `wantHeld` says;
/// false when there is nothing to say about it (gone, not a journal, held or not held).
bool OpenJournal(FileSystem& files, const std::string& name, bool wantHeld, OpenedJournal& found) {
  FileHandle file(files);
  const OpenedCopy opened = OpenOwnCopy(files, name, file);
  if (opened.absent) return false;
  found.status = opened.status;
  found.problem = opened.problem;
  if (!found.problem.empty()) return true;
  if (found.status.size > kLargestProvenance) {
    found.problem = "it is " + std::to_string(found.status.size) + " bytes long, more than any journal holds";
    return true;
  }
  found.held = JournalInUse(files, file.handle);
  if (found.held != wantHeld) return false;  // held while a kept one is wanted, or free while a running one is
  found.contents = ReadProvenance(files, file.handle, found.status.size);
  return found.contents.headerWhole;
}

/// True when `contents` names the file `fileName` (now `file`): by identity, or by its whole path.
bool NamesTheFile(FileSystem& files, const ProvenanceContents& contents, const std::string& fileName,
                  const FileStatus& file, std::string& wholePath) {
  const std::string target = WholePath(LinkTarget(files, fileName));
  const std::string given = WholePath(fileName);
  wholePath = contents.of.path == given ? given : target;
  return contents.of.path == wholePath ||
         (contents.of.base.device == file.device && contents.of.base.inode == file.inode);
}

}  // namespace

std::vector<KeptCopy> JournalCopies(FileSystem& files, const std::string& fileName, const UnitTable& now,
                                    const LoadedFile& loadedNow, const RescuePlaces& places,
                                    std::vector<FolderListing>* listed) {
  std::vector<KeptCopy> copies;
  const auto folders = FoldersToSearch(files, fileName, loadedNow.status, places, kJournalSuffix);
  for (const CopyOnDisk& found : OwnCopiesIn(files, folders, listed)) {
    OpenedJournal journal;
    if (!OpenJournal(files, found.name, false, journal)) continue;
    std::string wholePath;
    if (journal.problem.empty() && !NamesTheFile(files, journal.contents, fileName, loadedNow.status, wholePath)) {
      continue;  // another file's journal under a name that happens to fit
    }
    KeptCopy& copy = copies.emplace_back();
    copy.kind = KeptCopy::Kind::Journal;
    copy.path = found.name;
    if (!found.recordName.empty()) copy.alsoRemoved.push_back(found.recordName);
    copy.writtenNanoseconds = journal.status.modifiedNanoseconds;
    copy.listed = journal.status;
    copy.problem = journal.problem;
    if (copy.problem.empty()) ReplayOnto(journal.contents, wholePath, now, &loadedNow, copy);
  }
  std::stable_sort(copies.begin(), copies.end(),
                   [](const KeptCopy& a, const KeptCopy& b) { return a.writtenNanoseconds > b.writtenNanoseconds; });
  return copies;
}

std::vector<RunningEditor> JournalsInUse(FileSystem& files, const std::string& fileName, const RescuePlaces& places,
                                         std::vector<FolderListing>* listed) {
  FileStatus file;
  if (files.Status(fileName, true, file) != 0) return {};
  std::vector<RunningEditor> editors;
  for (const CopyOnDisk& found : OwnCopiesIn(files, FoldersToSearch(files, fileName, file, places, kJournalSuffix), listed)) {
    OpenedJournal journal;
    std::string wholePath;
    if (!OpenJournal(files, found.name, true, journal) || !journal.problem.empty() ||
        !NamesTheFile(files, journal.contents, fileName, file, wholePath)) {
      continue;
    }
    const auto changed = std::count_if(journal.contents.units.begin(), journal.contents.units.end(),
                                       [](const auto& unit) { return unit.second.base != unit.second.ours; });
    editors.push_back({.journalPath = found.name, .processId = journal.contents.of.processId,
                       .sinceNanoseconds = journal.contents.of.createdNanoseconds,
                       .unitsChanged = static_cast<int>(changed)});
  }
  return editors;
}

}  // namespace kest
