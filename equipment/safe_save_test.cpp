#include "equipment/safe_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "equipment/equipment_file.h"
#include "tools/demo_file.h"
#include "testing/memory_files.h"

namespace kest {
namespace {

constexpr const char* kFile = "/games/UNITS.EQP";
/// Enough units that the edits in the first and the last are two runs of the save, far apart.
constexpr int kUnits = 120;
/// The rollback copy's header of two runs: its magic, five numbers, two runs, its hash.
constexpr std::int64_t kCopyHeaderSize = 20 + 5 * 8 + 2 * 16 + 8;
/// The rollback copy of the fixture's save: the header, the two records as they were, as they are written.
constexpr std::int64_t kCopySize = kCopyHeaderSize + 2 * 2 * kRecordSize;
/// A save killed with its copy whole and record 1 written past its change, the last record not yet.
constexpr std::int64_t kTornBudget = kCopySize + 30;

/// A file in memory, loaded, with an edit in the first and the last unit that a save would write.
struct SaveFixture {
  MemoryFileSystem disk;
  UnitTable table;
  std::string old;
  std::string saved;  ///< the file's bytes after a clean save

  SaveFixture() {
    old = MakeEquipmentFile({.unitCount = kUnits, .seed = 5, .trailingBytes = std::string(70, '\x7F')});
    disk.Put(kFile, old);
    table = CreateUnitTable(kUnits + 1);
    LoadedFile loaded;
    EXPECT_EQ(LoadUnits(disk, table, kFile, loaded).failure, "");
    UnitAt(table, 1).Stats.SoftAttack = static_cast<std::int16_t>(UnitAt(table, 1).Stats.SoftAttack ^ 1);
    UnitAt(table, kUnits).Name = "Renamed";
    saved = old;
    saved[RecordOffset(1) + 21] = static_cast<char>(UnitAt(table, 1).Stats.SoftAttack);
    saved.replace(RecordOffset(kUnits), 20, std::string("Renamed") + std::string(13, '\0'));
  }

  /// The calls a clean save makes, in order.
  static std::vector<std::string> CallsOfASave() {
    SaveFixture clean;
    FaultyFileSystem counting(clean.disk);
    EXPECT_TRUE(WriteUnitsInPlace(counting, clean.table, kFile, nullptr).Ok());
    return counting.log;
  }
  /// Where the first `call` of a clean save comes among its calls.
  static int FirstCallOfASave(std::string_view call) {
    const std::vector<std::string> calls = CallsOfASave();
    return static_cast<int>(std::find(calls.begin(), calls.end(), call) - calls.begin());
  }
  /// What finishing the save puts back: the two records the save writes, as they were.
  std::vector<PutBackBytes> OldRecords() const {
    std::vector<PutBackBytes> records;
    for (const int unit : {1, kUnits}) {
      records.push_back({.offset = RecordOffset(unit),
                         .bytes = old.substr(static_cast<std::size_t>(RecordOffset(unit)), kRecordSize)});
    }
    return records;
  }
};

/// How a save attempt ended.
enum class Ended { Returned, Failed, Killed };

/// Saves through `faulty`: how it ended. A reported failure names the file first.
Ended AttemptSave(SaveFixture& f, FaultyFileSystem& faulty) {
  try {
    const SaveOutcome outcome = WriteUnitsInPlace(faulty, f.table, kFile, nullptr);
    if (outcome.Ok()) return Ended::Returned;
    EXPECT_TRUE(outcome.result.failure.starts_with(std::string(kFile) + ": ")) << outcome.result.failure;
    EXPECT_FALSE(outcome.changedSinceRead) << outcome.result.failure;
    return Ended::Failed;
  } catch (const SimulatedCrash&) {
    return Ended::Killed;
  }
}

/// After a save attempt and the next open: only the file is left, as before or
/// as after, and a failure that was reported left it as before.
void ExpectOldOrNew(SaveFixture& f, Ended ended, const std::string& what) {
  if (ended == Ended::Returned) {
    EXPECT_TRUE(f.disk.Bytes(kFile) == f.saved) << what << ": a save that returned is on disk";
  }
  // A failure whose old records could not be put back leaves the rollback copy for the next open.
  const bool copyLeft = f.disk.Has(RollbackName(kFile));
  if (ended == Ended::Failed && !copyLeft) {
    EXPECT_TRUE(f.disk.Bytes(kFile) == f.old) << what << ": a reported failure leaves the file as it was";
  }
  const SaveRecovery recovery = FinishInterruptedSave(f.disk, kFile);
  EXPECT_TRUE(recovery.usable) << what << ": " << recovery.note;
  const std::string& now = f.disk.Bytes(kFile);
  EXPECT_TRUE(now == f.old || now == f.saved) << what << ": the file is torn";
  EXPECT_EQ(f.disk.Names(), std::vector<std::string>{kFile}) << what << ": something was left beside the file";
}

/// Where calls fall in a FaultyFileSystem's log: the positions of one call on one file.
struct CallLog {
  const FaultyFileSystem& files;

  std::vector<std::ptrdiff_t> Of(std::string_view call, const std::string& path) const {
    std::vector<std::ptrdiff_t> at;
    for (std::size_t i = 0; i < files.log.size(); ++i) {
      if (files.log[i] == call && files.paths[i] == path) at.push_back(static_cast<std::ptrdiff_t>(i));
    }
    return at;
  }
  /// Whether `call` on `path` comes after position `from` and before position `to`.
  bool Between(std::ptrdiff_t from, std::string_view call, const std::string& path, std::ptrdiff_t to) const {
    const std::vector<std::ptrdiff_t> at = Of(call, path);
    return std::any_of(at.begin(), at.end(), [&](std::ptrdiff_t i) { return from < i && i < to; });
  }
};

TEST(SafeSave, ACleanSaveWritesTheChangedRecordsOnlyAndLeavesNothingBeside) {
  SaveFixture f;
  FaultyFileSystem logging(f.disk);
  ASSERT_TRUE(WriteUnitsInPlace(logging, f.table, kFile, nullptr).Ok());
  EXPECT_EQ(f.disk.Bytes(kFile), f.saved);
  EXPECT_EQ(f.disk.Names(), std::vector<std::string>{kFile});
  // What a power cut at any moment needs, not the exact sequence of calls.
  const CallLog calls{logging};
  const std::string copy = RollbackName(kFile);
  const std::vector<std::ptrdiff_t> copyWrites = calls.Of("WriteAt", copy);
  const std::vector<std::ptrdiff_t> fileWrites = calls.Of("WriteAt", kFile);
  const std::vector<std::ptrdiff_t> removed = calls.Of("Remove", copy);
  ASSERT_FALSE(copyWrites.empty());
  ASSERT_EQ(fileWrites.size(), 2u);  // one write for each changed record; the rest of the file is never written
  ASSERT_EQ(removed.size(), 1u);
  // The copy and its name are on disk before the file is touched...
  EXPECT_TRUE(calls.Between(copyWrites.back(), "Sync", copy, fileWrites.front()));
  EXPECT_TRUE(calls.Between(copyWrites.back(), "SyncFolderOf", copy, fileWrites.front()));
  // ...and the records are before the copy goes.
  EXPECT_TRUE(calls.Between(fileWrites.back(), "Sync", kFile, removed.front()));
  // The copy stays locked from its creation until it is removed, so that no other program takes it for a
  // cut-short save.
  EXPECT_TRUE(calls.Between(calls.Of("Open", copy).front(), "Lock", copy, copyWrites.front()));
  EXPECT_TRUE(calls.Of("Close", copy).front() > removed.front());
  // The file's save lock is taken before the file is first read and given up only after the copy is gone.
  const std::vector<std::ptrdiff_t> locks = calls.Of("WaitForLock", kFile);
  ASSERT_EQ(locks.size(), 1u);
  EXPECT_LT(locks.front(), calls.Of("ReadAt", kFile).front());
  EXPECT_GT(calls.Of("Close", kFile).back(), calls.Of("Close", copy).front());
  // The fewest syncs that order needs: the copy, its name, the records, the copy's removal.
  const auto count = [&](std::string_view call) { return std::count(logging.log.begin(), logging.log.end(), call); };
  EXPECT_EQ(count("Sync"), 2);
  EXPECT_EQ(count("SyncFolderOf"), 2);
  EXPECT_TRUE(calls.Between(removed.front(), "SyncFolderOf", copy, static_cast<std::ptrdiff_t>(logging.log.size())));
}

// What a save costs follows what changed: the copy holds the runs it writes, the file gets those runs.
TEST(SafeSave, ASaveWritesOnlyTheRunsOfRecordsThatDiffer) {
  struct Case {
    const char* what;
    std::vector<int> changed;     ///< the units whose records change
    std::vector<int> runStarts;   ///< the first unit of each run the save writes
    std::int64_t writtenRecords;  ///< how many records it writes into the file
  };
  const Case cases[] = {
      {"nothing", {}, {}, 0},
      {"one unit", {7}, {7}, 1},
      {"neighbours", {7, 8}, {7}, 2},
      {"close together: one run with what lies between", {7, 9, 80}, {7}, 74},
      {"far apart: a run each", {7, 90}, {7, 90}, 2},
      {"every unit", [] {
         std::vector<int> all;
         for (int unit = 1; unit <= kUnits; ++unit) all.push_back(unit);
         return all;
       }(), {1}, kUnits},
  };
  for (const Case& c : cases) {
    MemoryFileSystem disk;
    const std::string old = MakeEquipmentFile({.unitCount = kUnits, .seed = 5});
    disk.Put(kFile, old);
    UnitTable table = CreateUnitTable(kUnits + 1);
    LoadedFile loaded;
    ASSERT_EQ(LoadUnits(disk, table, kFile, loaded).failure, "");
    for (const int unit : c.changed) {
      UnitAt(table, unit).Stats.SoftAttack = static_cast<std::int16_t>(UnitAt(table, unit).Stats.SoftAttack ^ 1);
    }
    FaultyFileSystem logging(disk);
    for (const LoadedFile* expected : {static_cast<const LoadedFile*>(&loaded), static_cast<const LoadedFile*>(nullptr)}) {
      disk.Put(kFile, old);
      ASSERT_EQ(ReadLoadedFile(disk, kFile, kUnits + 1, loaded).failure, "");
      logging.log.clear();
      logging.paths.clear();
      logging.bytesWritten.clear();
      logging.bytesRead.clear();
      const SaveOutcome outcome = WriteUnitsInPlace(logging, table, kFile, expected);
      ASSERT_TRUE(outcome.Ok()) << c.what << ": " << outcome.result.failure;
      EXPECT_TRUE(disk.Bytes(kFile).substr(RecordOffset(1), kUnits * kRecordSize) == RecordBytes(table)) << c.what;
      EXPECT_TRUE(disk.Bytes(kFile).substr(0, RecordOffset(1)) == old.substr(0, RecordOffset(1))) << c.what;
      const std::vector<std::ptrdiff_t> fileWrites = CallLog{logging}.Of("WriteAt", kFile);
      EXPECT_EQ(fileWrites.size(), c.runStarts.size()) << c.what;
      const std::int64_t written = logging.bytesWritten[kFile];
      const std::int64_t copied = logging.bytesWritten[RollbackName(kFile)];
      EXPECT_EQ(written, c.writtenRecords * kRecordSize) << c.what;
      // Read once: with the records as read, only where it writes; without them, every record to compare.
      EXPECT_EQ(logging.bytesRead[kFile], expected != nullptr ? written : kUnits * kRecordSize) << c.what;
      // The header (its magic, five numbers, a run each, its hash), then the runs as they were and as written.
      const auto runs = static_cast<std::int64_t>(c.runStarts.size());
      EXPECT_EQ(copied, runs == 0 ? 0 : 20 + 5 * 8 + 16 * runs + 8 + 2 * written) << c.what;
      // Nothing to write, nothing synced: the save only looked.
      if (runs == 0) {
        EXPECT_EQ(std::count(logging.log.begin(), logging.log.end(), "Sync"), 0) << c.what;
      }
    }
  }
}

TEST(SafeSave, AnyFailingCallLeavesTheFileOldOrNewAndNothingBeside) {
  const auto calls = static_cast<int>(SaveFixture::CallsOfASave().size());
  for (const int error : {ENOSPC, EIO}) {
    for (int call = 0; call < calls; ++call) {
      SaveFixture f;
      FaultyFileSystem faulty(f.disk);
      faulty.failCall = call;
      faulty.error = error;
      const Ended ended = AttemptSave(f, faulty);  // before the message, which reads the call's log
      ExpectOldOrNew(f, ended, "call " + std::to_string(call) + " (" + faulty.log.back() + ") fails");
    }
  }
}

TEST(SafeSave, RunningOutOfRoomAfterAnyNumberOfBytesLeavesTheFileOldOrNew) {
  // Around the rollback copy's header and its end, and each record boundary of the file's two writes.
  const std::int64_t copy = kCopySize;
  std::vector<std::int64_t> budgets = {0, 1, kCopyHeaderSize - 1, kCopyHeaderSize, kCopyHeaderSize + 1, copy - 1, copy};
  for (int record = 0; record <= 2; ++record) {
    for (const int delta : {-1, 0, 1}) budgets.push_back(copy + record * kRecordSize + delta);
  }
  budgets.push_back(kTornBudget);
  for (const std::int64_t budget : budgets) {
    for (const bool crash : {false, true}) {
      SaveFixture f;
      FaultyFileSystem faulty(f.disk);
      faulty.writeBudget = budget;
      faulty.crashOnBudget = crash;
      const Ended ended = AttemptSave(f, faulty);
      ExpectOldOrNew(f, ended, std::string(crash ? "killed" : "full") + " after " + std::to_string(budget) + " bytes");
    }
  }
}

TEST(SafeSave, KilledAtAnyCallTheNextOpenFindsTheFileOldOrNew) {
  const auto calls = static_cast<int>(SaveFixture::CallsOfASave().size());
  for (int call = 0; call < calls; ++call) {
    SaveFixture f;
    FaultyFileSystem faulty(f.disk);
    faulty.crashCall = call;
    EXPECT_THROW(IgnoreResult(WriteUnitsInPlace(faulty, f.table, kFile, nullptr), "it throws"), SimulatedCrash);
    const SaveRecovery recovery = FinishInterruptedSave(f.disk, kFile);
    EXPECT_TRUE(recovery.usable) << call;
    EXPECT_TRUE(f.disk.Bytes(kFile) == f.old || f.disk.Bytes(kFile) == f.saved) << "killed at call " << call;
    EXPECT_EQ(f.disk.Names(), std::vector<std::string>{kFile}) << "killed at call " << call;
    // Killed before the file's last write the file is as it was; once that write is done, the save is kept.
    const std::vector<std::ptrdiff_t> fileWrites = CallLog{faulty}.Of("WriteAt", kFile);
    if (fileWrites.size() < 2 || call <= fileWrites.back()) {
      EXPECT_TRUE(f.disk.Bytes(kFile) == f.old) << "killed at call " << call;
    } else {
      EXPECT_TRUE(f.disk.Bytes(kFile) == f.saved) << "killed at call " << call;
    }
  }
}

TEST(SafeSave, RefusesBeforeTouchingTheFile) {
  struct Case {
    const char* what;
    std::function<void(SaveFixture&)> prepare;
    const LoadedFile* expected;
    std::string message;  // after "FILE: "
  };
  LoadedFile other;
  other.status.inode = 999;
  other.status.device = 1;
  other.records = std::string(kUnits * kRecordSize, '\0');
  LoadedFile fewer;
  fewer.records = std::string(3 * kRecordSize, '\0');
  const Case cases[] = {
      {"junk at the copy's name, no state folder", [](SaveFixture& f) { f.disk.Put(RollbackName(kFile), "x"); },
       nullptr,
       "cannot write the rollback copy: " + std::string(kFile) + ".rollback is in the way; nothing was written (" +
           kFile + ".rollback was not applied (not a rollback copy): it is not provably this program's rollback "
                   "copy of the file; remove it if you did not make it)"},
      {"a link planted at the copy's name", [](SaveFixture& f) { f.disk.PutLink(RollbackName(kFile), "/etc/x"); },
       nullptr,
       "cannot write the rollback copy: " + std::string(kFile) + ".rollback is in the way; nothing was written (" +
           kFile + ".rollback was not applied (a link): it is not provably this program's rollback copy of the "
                   "file; remove it if you did not make it)"},
      {"replaced", [](SaveFixture&) {}, &other,
       "the file was replaced by another one since it was loaded; nothing was written"},
      {"read with fewer units than are saved", [](SaveFixture&) {}, &fewer,
       "it was read with 3 units, and " + std::to_string(kUnits) + " are to be saved; nothing was written"},
      {"shorter", [](SaveFixture& f) { f.disk.Put(kFile, f.old.substr(0, 100)); }, nullptr,
       "Input/output error while reading the records to be replaced; nothing was written"},
  };
  for (const Case& c : cases) {
    SaveFixture f;
    c.prepare(f);
    const std::string before = f.disk.Bytes(kFile);
    const std::vector<std::string> names = f.disk.Names();
    const SaveOutcome outcome = WriteUnitsInPlace(f.disk, f.table, kFile, c.expected);
    EXPECT_EQ(outcome.result.failure, std::string(kFile) + ": " + c.message) << c.what;
    EXPECT_TRUE(f.disk.Bytes(kFile) == before) << c.what;
    EXPECT_EQ(f.disk.Names(), names) << c.what;
    EXPECT_FALSE(f.disk.Has("/etc/x")) << c.what << ": followed the link";
  }
}

TEST(SafeSave, AFolderThatTakesNoNewFilesSendsTheRollbackCopyToTheStateFolder) {
  if (std::filesystem::path::preferred_separator != '/') {
    GTEST_SKIP() << "the cases spell POSIX paths; file_system_windows_test.cpp has the Windows forms";
  }
  const RescuePlaces places = {.home = "/home/ann"};
  const std::string copy = "/home/ann/.local/state/kestedit/%games%UNITS.EQP.rollback";
  EXPECT_EQ(RollbackNames(kFile, places), (std::vector<std::string>{std::string(kFile) + ".rollback", copy}));
  // A folder that refuses new files, and one whose file system takes shorter names than ours.
  for (const int refusal : {EACCES, ENAMETOOLONG}) {
    SaveFixture clean;
    FaultyFileSystem refusing(clean.disk);
    refusing.refusedPrefix = "/games/";
    refusing.refusedError = refusal;
    EXPECT_TRUE(WriteUnitsInPlace(refusing, clean.table, kFile, nullptr, places).Ok());
    EXPECT_TRUE(clean.disk.Bytes(kFile) == clean.saved) << refusal;
    EXPECT_EQ(clean.disk.Names(), std::vector<std::string>{kFile}) << refusal;
    EXPECT_NE(std::find(refusing.log.begin(), refusing.log.end(), "MakeFolder"), refusing.log.end()) << refusal;
  }

  // Killed while writing the file: the next open finds the copy there and puts the file back.
  SaveFixture killed;
  FaultyFileSystem dying(killed.disk);
  dying.refusedPrefix = "/games/";
  dying.writeBudget = kTornBudget;
  dying.crashOnBudget = true;
  EXPECT_THROW(IgnoreResult(WriteUnitsInPlace(dying, killed.table, kFile, nullptr, places), "it throws"), SimulatedCrash);
  EXPECT_TRUE(killed.disk.Has(copy));
  const SaveRecovery recovery = FinishInterruptedSave(killed.disk, kFile, places);
  EXPECT_EQ(recovery.note, std::string(kFile) + ": a save was cut short; the file was put back as it was before that save");
  EXPECT_TRUE(killed.disk.Bytes(kFile) == killed.old);
  EXPECT_EQ(killed.disk.Names(), std::vector<std::string>{kFile});

  // Nowhere to put it: refused before the file is touched.
  SaveFixture nowhere;
  FaultyFileSystem refusingAll(nowhere.disk);
  refusingAll.refusedPrefix = "/";
  EXPECT_FALSE(WriteUnitsInPlace(refusingAll, nowhere.table, kFile, nullptr, places).Ok());
  EXPECT_TRUE(nowhere.disk.Bytes(kFile) == nowhere.old);
}

TEST(SafeSave, AStateFolderThatAnotherUserCanWriteNeverTakesTheRollbackCopy) {
  if (std::filesystem::path::preferred_separator != '/') {
    GTEST_SKIP() << "the cases spell POSIX paths; file_system_windows_test.cpp has the Windows forms";
  }
  const RescuePlaces places = {.home = "/home/ann"};
  const std::string state = "/home/ann/.local/state/kestedit";
  for (const std::uint32_t owner : {0u, 2000u}) {
    SaveFixture f;
    f.disk.PutFolder(state, owner == 0 ? 0777 : 0700, owner);  // writable by all, or another user's
    FaultyFileSystem refusing(f.disk);
    refusing.refusedPrefix = "/games/";
    EXPECT_FALSE(WriteUnitsInPlace(refusing, f.table, kFile, nullptr, places).Ok()) << owner;
    EXPECT_TRUE(f.disk.Bytes(kFile) == f.old) << owner;
    EXPECT_EQ(f.disk.Names(), std::vector<std::string>{kFile}) << owner;
  }
}

TEST(SafeSave, NoRoomForTheRecordsIsFoundBeforeAnythingIsWritten) {
  SaveFixture f;
  FaultyFileSystem faulty(f.disk);
  faulty.failCall = SaveFixture::FirstCallOfASave("Reserve");  // a sparse file whose holes a full disk cannot fill
  EXPECT_EQ(WriteUnitsInPlace(faulty, f.table, kFile, nullptr).result.failure,
            std::string(kFile) + ": No space left on device; nothing was written");
  EXPECT_EQ(faulty.log[static_cast<std::size_t>(faulty.failCall)], "Reserve");
  EXPECT_EQ(std::count(faulty.log.begin(), faulty.log.end(), "WriteAt"), 0);
  EXPECT_TRUE(f.disk.Bytes(kFile) == f.old);
}

TEST(SafeSave, FinishingLeavesOtherFilesAloneAndRemovesTornCopies) {
  // A copy made for the file, then the file replaced: the copy is not put into the new file.
  SaveFixture f;
  FaultyFileSystem faulty(f.disk);
  faulty.crashCall = SaveFixture::FirstCallOfASave("Sync") + 2;  // after the copy and its name are whole
  EXPECT_THROW(IgnoreResult(WriteUnitsInPlace(faulty, f.table, kFile, nullptr), "it throws"), SimulatedCrash);
  const std::string other = MakeEquipmentFile({.unitCount = kUnits, .seed = 99});
  f.disk.Put(kFile, other);
  SaveRecovery recovery = FinishInterruptedSave(f.disk, kFile);
  EXPECT_TRUE(recovery.usable);
  EXPECT_EQ(recovery.note, std::string(kFile) + ": " + kFile +
                               ".rollback belongs to a save of a file that is no longer there (another file has "
                               "taken its name); it was not applied: rm it, or keep it as a backup");
  EXPECT_TRUE(f.disk.Bytes(kFile) == other);
  EXPECT_TRUE(f.disk.Has(RollbackName(kFile)));

  // A torn copy: the save never reached the file.
  f.disk.Put(RollbackName(kFile), f.disk.Bytes(RollbackName(kFile)).substr(0, 120));
  recovery = FinishInterruptedSave(f.disk, kFile);
  EXPECT_TRUE(recovery.usable);
  EXPECT_EQ(recovery.note, std::string(kFile) +
                               ": a save was cut short before it changed the file; its unfinished rollback copy was removed");
  EXPECT_FALSE(f.disk.Has(RollbackName(kFile)));
  EXPECT_TRUE(f.disk.Bytes(kFile) == other);

  EXPECT_EQ(FinishInterruptedSave(f.disk, kFile).note, "");  // nothing to finish
}

TEST(SafeSave, ASaveUnderWayIsNotTakenForOneCutShort) {
  SaveFixture f;
  FaultyFileSystem faulty(f.disk);
  faulty.writeBudget = kTornBudget;
  faulty.crashOnBudget = true;
  EXPECT_THROW(IgnoreResult(WriteUnitsInPlace(faulty, f.table, kFile, nullptr), "it throws"), SimulatedCrash);
  // The saving program still runs and holds the file's save lock.
  int saver = -1;
  ASSERT_EQ(f.disk.Open(kFile, OpenMode::ReadWrite, 0, saver), 0);
  ASSERT_EQ(f.disk.WaitForLock(saver, LockKind::Exclusive, 0), 0);
  const std::string during = f.disk.Bytes(kFile);
  const SaveRecovery waiting = FinishInterruptedSave(f.disk, kFile);
  EXPECT_FALSE(waiting.usable);
  EXPECT_EQ(waiting.note, std::string(kFile) +
                              ": another program has been saving the file for over 2 seconds; try again when it is done");
  EXPECT_TRUE(f.disk.Bytes(kFile) == during);
  EXPECT_TRUE(f.disk.Has(RollbackName(kFile)));
  EXPECT_EQ(f.disk.Close(saver), 0);  // it died after all: now the copy puts the file back
  EXPECT_TRUE(FinishInterruptedSave(f.disk, kFile).usable);
  EXPECT_TRUE(f.disk.Bytes(kFile) == f.old);
}

TEST(SafeSave, AFileThatCannotBePutBackIsNotUsable) {
  SaveFixture f;
  FaultyFileSystem faulty(f.disk);
  faulty.writeBudget = kTornBudget;
  faulty.crashOnBudget = true;
  EXPECT_THROW(IgnoreResult(WriteUnitsInPlace(faulty, f.table, kFile, nullptr), "it throws"), SimulatedCrash);
  FaultyFileSystem broken(f.disk);
  broken.failEvery = "WriteAt";  // the write that puts the old records back
  broken.error = EIO;
  const SaveRecovery recovery = FinishInterruptedSave(broken, kFile);
  EXPECT_EQ(std::count(broken.log.begin(), broken.log.end(), "WriteAt"), 1);
  EXPECT_FALSE(recovery.usable);
  EXPECT_EQ(recovery.note, std::string(kFile) + ": a save was cut short and the file could not be put back from " +
                               kFile + ".rollback: Input/output error");
  // A file that cannot even be opened for writing is not used either.
  FaultyFileSystem locked(f.disk);
  locked.failCall = 0;  // the file's Open for writing; it is still read
  locked.error = EACCES;
  const SaveRecovery refused = FinishInterruptedSave(locked, kFile);
  EXPECT_EQ(locked.log[0], "Open");
  EXPECT_FALSE(refused.usable);
  EXPECT_EQ(refused.note, std::string(kFile) + ": a save was cut short and the file cannot be put back from " + kFile +
                              ".rollback: Permission denied");
  EXPECT_TRUE(FinishInterruptedSave(f.disk, kFile).usable);  // the copy stayed: the next try puts it back
  EXPECT_TRUE(f.disk.Bytes(kFile) == f.old);
}

/// A save of the fixture killed half-way through writing the file, its genuine copy beside it.
struct CutShortFixture : SaveFixture {
  static constexpr std::uint32_t kOtherUser = 2000;
  const RescuePlaces places = {.home = "/home/ann"};
  std::string copyName = RollbackName(kFile);
  std::string stateCopy = RollbackNames(kFile, places).back();
  std::string genuine;  ///< the copy's bytes
  std::string backup = MakeEquipmentFile({.unitCount = kUnits, .seed = 99, .trailingBytes = std::string(70, '\x7F')});

  explicit CutShortFixture(const std::string& through = kFile) {
    FaultyFileSystem dying(disk);
    dying.writeBudget = kTornBudget;
    dying.crashOnBudget = true;
    EXPECT_THROW(IgnoreResult(WriteUnitsInPlace(dying, table, through, nullptr, places), "it throws"), SimulatedCrash);
    genuine = disk.Bytes(copyName);
  }
  /// Makes the file `size` bytes long in place, past its records only: zeros are added at the end.
  void Resize(std::size_t size) {
    int handle = -1;
    EXPECT_EQ(disk.Open(kFile, OpenMode::ReadWrite, 0, handle), 0);
    EXPECT_EQ(disk.SetLength(handle, static_cast<std::int64_t>(size)), 0);
    EXPECT_EQ(disk.Close(handle), 0);
  }
  /// The file as a save of the fixture's table leaves it: `before` with the records replaced.
  std::string SavedOver(const std::string& before) const {
    const auto at = static_cast<std::size_t>(RecordOffset(1));
    return before.substr(0, at) + saved.substr(at, kUnits * kRecordSize) + before.substr(at + kUnits * kRecordSize);
  }
};

struct PlantedCase {
  const char* what;
  void (*plant)(CutShortFixture&);
  bool applied;       ///< the cut-short save is put back
  const char* found;  ///< what the note says was found, when not applied
};

constexpr PlantedCase kPlantedCases[] = {
    {.what = "our own copy", .plant = [](CutShortFixture&) {}, .applied = true},
    {.what = "our own copy in a shared sticky folder",
     .plant = [](CutShortFixture& f) { f.disk.PutFolder("/games", 01777, 0); }, .applied = true},
    {.what = "another user's copy beside the file",
     .plant = [](CutShortFixture& f) { f.disk.PutOwnedBy(CutShortFixture::kOtherUser, f.copyName, f.genuine, 0600); },
     .found = "not applied (owned by another user)"},
    {.what = "a copy others may write",
     .plant = [](CutShortFixture& f) { f.disk.Put(f.copyName, f.genuine, 0666); },
     .found = "not applied (writable by other users)"},
    {.what = "a copy its group may read and write",
     .plant = [](CutShortFixture& f) { f.disk.Put(f.copyName, f.genuine, 0660); },
     .found = "not applied (writable by other users)"},
    {.what = "a copy its group may write",
     .plant = [](CutShortFixture& f) { f.disk.Put(f.copyName, f.genuine, 0620); },
     .found = "not applied (writable by other users)"},
    {.what = "a copy in a folder others may write",
     .plant = [](CutShortFixture& f) { f.disk.PutFolder("/games", 0777, f.disk.user); },
     .found = "not applied (in a folder that other users can write to)"},
    {.what = "a copy in another user's folder",
     .plant = [](CutShortFixture& f) { f.disk.PutFolder("/games", 0755, CutShortFixture::kOtherUser); },
     .found = "not applied (in a folder that other users can write to)"},
    {.what = "a link to a genuine copy",
     .plant = [](CutShortFixture& f) {
       f.disk.Put("/elsewhere/copy", f.genuine, 0600);
       f.disk.PutLink(f.copyName, "/elsewhere/copy");
     },
     .found = "not applied (a link)"},
    {.what = "a folder at the copy's name",
     .plant = [](CutShortFixture& f) {
       EXPECT_EQ(f.disk.Remove(f.copyName), 0);
       EXPECT_EQ(f.disk.MakeFolder(f.copyName, 0700), 0);
     },
     .found = "not applied (a folder)"},
    {.what = "junk at the copy's name", .plant = [](CutShortFixture& f) { f.disk.Put(f.copyName, "junk", 0600); },
     .found = "not applied (not a rollback copy)"},
    {.what = "another user's copy in a shared state folder",
     .plant = [](CutShortFixture& f) {
       EXPECT_EQ(f.disk.Remove(f.copyName), 0);
       f.disk.PutFolder(FolderOf(f.stateCopy), 01777, 0);
       f.disk.PutOwnedBy(CutShortFixture::kOtherUser, f.stateCopy, f.genuine, 0600);
     },
     .found = "not applied (owned by another user)"},
    {.what = "our copy in a state folder another user made",
     .plant = [](CutShortFixture& f) {
       EXPECT_EQ(f.disk.Remove(f.copyName), 0);
       f.disk.PutFolder(FolderOf(f.stateCopy), 0777, CutShortFixture::kOtherUser);
       f.disk.Put(f.stateCopy, f.genuine, 0600);
     },
     .found = "not applied (in a folder that other users can write to)"},
    {.what = "a backup restored over the file (same inode)",
     .plant = [](CutShortFixture& f) {
       int handle = -1;
       EXPECT_EQ(f.disk.Open(kFile, OpenMode::ReadWrite, 0, handle), 0);
       EXPECT_EQ(f.disk.WriteAt(handle, f.backup.data(), f.backup.size(), 0), 0);
       EXPECT_EQ(f.disk.Close(handle), 0);
     },
     .found = "but unit 1 has changed since; it was not applied: rm it, or keep it as a backup"},
    {.what = "the file grown since, its records as the save left them",
     .plant = [](CutShortFixture& f) { f.Resize(f.disk.Bytes(kFile).size() + 30); },
     .found = "but the file's length has changed since; it was not applied: rm it, or keep it as a backup"},
    {.what = "the file shrunk since, its records as the save left them",
     .plant = [](CutShortFixture& f) { f.Resize(f.disk.Bytes(kFile).size() - 30); },
     .found = "but the file's length has changed since; it was not applied: rm it, or keep it as a backup"},
    {.what = "a backup restored by rm and cp (a new inode)",
     .plant = [](CutShortFixture& f) {
       EXPECT_EQ(f.disk.Remove(kFile), 0);
       f.disk.Put(kFile, f.backup);
     },
     .found = "no longer there (another file has taken its name); it was not applied: rm it, or keep it as a backup"},
};

TEST(SafeSave, ACopyIsAppliedOnlyWhenItProvablyBelongsToTheSaveCutShort) {
  for (const PlantedCase& c : kPlantedCases) {
    CutShortFixture f;
    c.plant(f);
    const std::string before = f.disk.Bytes(kFile);
    const std::vector<std::string> names = f.disk.Names();
    // A command that only reads never writes, whatever it finds; a genuine copy shows the file as put back.
    const SaveRecovery reading = FinishInterruptedSave(f.disk, kFile, f.places, RecoveryMode::ReadOnly);
    EXPECT_TRUE(f.disk.Bytes(kFile) == before) << c.what << ": a reader wrote the file";
    EXPECT_EQ(f.disk.Names(), names) << c.what;
    EXPECT_EQ(reading.putBack.empty(), !c.applied) << c.what;
    if (c.applied) {
      EXPECT_TRUE(reading.putBack == f.OldRecords()) << c.what;
    }

    const SaveRecovery recovery = FinishInterruptedSave(f.disk, kFile, f.places);
    EXPECT_TRUE(recovery.usable) << c.what << ": " << recovery.note;
    if (c.applied) {
      EXPECT_TRUE(f.disk.Bytes(kFile) == f.old) << c.what << ": not put back";
      EXPECT_EQ(f.disk.Names(), std::vector<std::string>{kFile}) << c.what;
      continue;
    }
    EXPECT_TRUE(f.disk.Bytes(kFile) == before) << c.what << ": a copy that does not belong was applied";
    EXPECT_EQ(f.disk.Names(), names) << c.what << ": what was found is left for the user";
    EXPECT_NE(recovery.note.find(c.found), std::string::npos) << c.what << ": " << recovery.note;
    EXPECT_EQ(std::count(recovery.note.begin(), recovery.note.end(), '\n'), 0) << c.what;

    // Nothing found there ever blocks a save: its copy goes elsewhere, and the message names both.
    const SaveOutcome outcome = WriteUnitsInPlace(f.disk, f.table, kFile, nullptr, f.places);
    EXPECT_TRUE(f.disk.Bytes(kFile) == f.SavedOver(before)) << c.what << ": not saved";
    EXPECT_EQ(f.disk.Names(), names) << c.what << ": the save left its copy, or removed what it found";
    const std::string notes = outcome.notes.empty() ? "" : outcome.notes.back();
    if (f.disk.Has(f.copyName)) {
      EXPECT_EQ(notes, std::string(kFile) + ": the rollback copy went to " + f.stateCopy + ", as " + f.copyName +
                           " is in the way") << c.what;
    }
  }
}

/// A rollback copy as earlier versions wrote it: one run of every record, `old` and then `written`.
std::string CopyOfVersion2(const FileStatus& file, const std::string& old, const std::string& written) {
  const auto number = [](std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  const std::string body = old + written;
  std::string header("KESTEDIT ROLLBACK 2", 20);
  for (const std::uint64_t value : {file.device, file.inode, static_cast<std::uint64_t>(file.size),
                                    static_cast<std::uint64_t>(RecordOffset(1)), std::uint64_t{old.size()},
                                    Fnv1aHash(body)}) {
    number(header, value);
  }
  number(header, Fnv1aHash(header));
  return header + body;
}

// A save cut short by an earlier version of the program left a copy of every record: it is still finished.
TEST(SafeSave, ACopyOfTheEarlierFormatIsStillFinished) {
  const auto records = static_cast<std::size_t>(kUnits * kRecordSize);
  const auto at = static_cast<std::size_t>(RecordOffset(1));
  struct Case {
    const char* what;
    std::size_t newBytes;  ///< how much of the new records the file holds
    std::size_t copyBytes;  ///< how much of the copy there is
    bool putBack;
    bool removed;
  };
  const Case cases[] = {
      {"cut short in the records", 30, std::string::npos, true, true},
      {"finished", records, std::string::npos, false, true},
      {"torn before the file was touched", 0, 500, false, true},
  };
  for (const Case& c : cases) {
    SaveFixture f;
    FileStatus file;
    ASSERT_EQ(f.disk.Status(kFile, true, file), 0);
    const std::string copy = CopyOfVersion2(file, f.old.substr(at, records), f.saved.substr(at, records));
    f.disk.Put(RollbackName(kFile), copy.substr(0, c.copyBytes), 0600);
    f.disk.Rewrite(kFile, f.saved.substr(0, at + c.newBytes) + f.old.substr(at + c.newBytes));
    const std::string before = f.disk.Bytes(kFile);
    const SaveRecovery recovery = FinishInterruptedSave(f.disk, kFile);
    EXPECT_TRUE(recovery.usable) << c.what << ": " << recovery.note;
    EXPECT_TRUE(f.disk.Bytes(kFile) == (c.putBack ? f.old : before)) << c.what << ": " << recovery.note;
    EXPECT_EQ(f.disk.Has(RollbackName(kFile)), !c.removed) << c.what;
  }
}

// Readers examine a cut-short save's copy side by side; a save writing it, or a repair putting
// the file back from it, holds it alone, and only that is a save under way.
TEST(SafeSave, ReadersOfACutShortSaveShareItsCopy) {
  struct Case {
    const char* what;
    bool savedThrough;  ///< the copy is held as a save writing it holds it; else as a reader examining it
    RecoveryMode mode;
    bool usable;
  };
  const Case cases[] = {
      {"a reader beside a reader", false, RecoveryMode::ReadOnly, true},
      {"a repair beside a reader", false, RecoveryMode::Repair, false},
      {"a reader beside a save", true, RecoveryMode::ReadOnly, false},
      {"a repair beside a save", true, RecoveryMode::Repair, false},
  };
  for (const Case& c : cases) {
    CutShortFixture f;
    const std::string torn = f.disk.Bytes(kFile);
    FileHandle other(f.disk);
    ASSERT_EQ(f.disk.Open(f.copyName, OpenMode::ReadNoLink, 0, other.handle), 0);
    ASSERT_EQ(c.savedThrough ? f.disk.Lock(other.handle) : f.disk.WaitForLock(other.handle, LockKind::Shared, 0), 0);
    const SaveRecovery recovery = FinishInterruptedSave(f.disk, kFile, f.places, c.mode);
    EXPECT_EQ(recovery.usable, c.usable) << c.what << ": " << recovery.note;
    if (c.usable) {
      EXPECT_TRUE(recovery.putBack == f.OldRecords()) << c.what;
    } else {
      EXPECT_EQ(recovery.note, std::string(kFile) + ": another program is saving the file right now; try again in a moment")
          << c.what;
    }
    EXPECT_TRUE(f.disk.Bytes(kFile) == torn) << c.what << ": put back under another's lock";
    EXPECT_TRUE(f.disk.Bytes(f.copyName) == f.genuine) << c.what;
  }
}

TEST(SafeSave, OrphanedCopiesInEveryPlaceNeverBlockASaveForEver) {
  CutShortFixture f;
  f.disk.Put(f.stateCopy, f.genuine, 0600);  // a copy of the same save in both places, then the file replaced
  EXPECT_EQ(f.disk.Remove(kFile), 0);
  f.disk.Put(kFile, f.backup);
  const std::vector<std::string> names = f.disk.Names();
  // The file's own identity names a third place.
  const SaveOutcome outcome = WriteUnitsInPlace(f.disk, f.table, kFile, nullptr, f.places);
  EXPECT_TRUE(f.disk.Bytes(kFile) == f.SavedOver(f.backup));
  EXPECT_EQ(f.disk.Names(), names);
  FileStatus status;
  EXPECT_EQ(f.disk.Status(kFile, true, status), 0);
  // The copies found were named when the file was read: the save names only where its copy went.
  ASSERT_EQ(outcome.notes.size(), 1u);
  EXPECT_EQ(outcome.notes[0], std::string(kFile) + ": the rollback copy went to " +
                                  IdentityRollbackName(f.places, status.device, status.inode) + ", as " + f.copyName +
                                  " and " + f.stateCopy + " are in the way");
}

struct LinkCase {
  const char* what;
  bool hardLink;     ///< else a symlink
  bool startAsSaved; ///< the next start is through the name the save used, else through the file's own name
};

constexpr LinkCase kLinkCases[] = {
    {.what = "saved through a symlink, started through the file", .hardLink = false, .startAsSaved = false},
    {.what = "saved through a symlink, started through it", .hardLink = false, .startAsSaved = true},
    {.what = "saved through a hard link, started through the file", .hardLink = true, .startAsSaved = false},
    {.what = "saved through a hard link, started through it", .hardLink = true, .startAsSaved = true},
};

TEST(SafeSave, ASaveCutShortThroughALinkIsFoundThroughAnyNameOfTheFile) {
  constexpr const char* kOtherName = "/other/LINK.EQP";
  for (const LinkCase& c : kLinkCases) {
    SaveFixture f;
    const RescuePlaces places = {.home = "/home/ann"};
    if (c.hardLink) {
      EXPECT_EQ(f.disk.Link(kFile, kOtherName), 0);
    } else {
      f.disk.PutLink(kOtherName, kFile);
    }
    const std::vector<std::string> names = f.disk.Names();
    FaultyFileSystem dying(f.disk);
    dying.writeBudget = kTornBudget;
    dying.crashOnBudget = true;
    EXPECT_THROW(IgnoreResult(WriteUnitsInPlace(dying, f.table, kOtherName, nullptr, places), "it throws"), SimulatedCrash) << c.what;
    ASSERT_FALSE(f.disk.Bytes(kFile) == f.old) << c.what;
    const SaveRecovery recovery = FinishInterruptedSave(f.disk, c.startAsSaved ? kOtherName : kFile, places);
    EXPECT_TRUE(recovery.usable) << c.what;
    EXPECT_NE(recovery.note.find("the file was put back as it was before that save"), std::string::npos)
        << c.what << ": " << recovery.note;
    EXPECT_TRUE(f.disk.Bytes(kFile) == f.old) << c.what;
    EXPECT_EQ(f.disk.Names(), names) << c.what;
  }
}

TEST(SafeSave, ASaveOrAFinishWaitsForTheLockThenSaysWhy) {
  SaveFixture f;
  int other = -1;
  ASSERT_EQ(f.disk.Open(kFile, OpenMode::Read, 0, other), 0);
  ASSERT_EQ(f.disk.WaitForLock(other, LockKind::Shared, 0), 0);  // a reader, reading
  EXPECT_EQ(WriteUnitsInPlace(f.disk, f.table, kFile, nullptr).result.failure,
            std::string(kFile) + ": another program has been saving the file for over 2 seconds; "
                                 "try again when it is done; nothing was written");
  EXPECT_TRUE(f.disk.Bytes(kFile) == f.old);
  // Readers share the lock.
  EXPECT_TRUE(FinishInterruptedSave(f.disk, kFile, {}, RecoveryMode::ReadOnly).usable);
  EXPECT_EQ(f.disk.Close(other), 0);
  EXPECT_TRUE(WriteUnitsInPlace(f.disk, f.table, kFile, nullptr).Ok());
  EXPECT_TRUE(f.disk.Bytes(kFile) == f.saved);
}

struct ChangeCase {
  const char* what;
  void (*change)(SaveFixture&, LoadedFile&);
  const char* message;  ///< after "FILE: "
};

/// Another program changes byte 5 of `unit` on disk within the clock's tick: the file's time as `read`
/// saw it does not move.
void ChangeWithTimeUnmoved(SaveFixture& f, LoadedFile& read, int unit) {
  std::string theirs = f.old;
  theirs[RecordOffset(unit) + 5] = 'X';
  f.disk.Rewrite(kFile, theirs);
  FileStatus now;
  EXPECT_EQ(f.disk.Status(kFile, true, now), 0);
  read.status.modifiedNanoseconds = now.modifiedNanoseconds;  // a clock too coarse to tell the writes apart
}

constexpr ChangeCase kChangeCases[] = {
    {.what = "a unit saved by another program",
     .change = [](SaveFixture& f, LoadedFile&) {
       int handle = -1;
       EXPECT_EQ(f.disk.Open(kFile, OpenMode::ReadWrite, 0, handle), 0);
       EXPECT_EQ(f.disk.WriteAt(handle, "X", 1, RecordOffset(kUnits) + 49), 0);
       EXPECT_EQ(f.disk.Close(handle), 0);
     },
     .message = "another program changed 1 unit in it since it was loaded; nothing was written"},
    {.what = "a unit the save writes, changed by another program with the time unmoved",
     .change = [](SaveFixture& f, LoadedFile& read) { ChangeWithTimeUnmoved(f, read, 1); },
     .message = "another program changed 1 unit in it since it was loaded; nothing was written"},
    {.what = "the file replaced",
     .change = [](SaveFixture& f, LoadedFile&) { f.disk.Put(kFile, f.old); },
     .message = "the file was replaced by another one since it was loaded; nothing was written"},
    {.what = "the length changed",
     .change = [](SaveFixture&, LoadedFile& read) { read.status.size -= 1; },
     .message = "another program changed its length since it was loaded; nothing was written"},
    {.what = "written outside the records",
     .change = [](SaveFixture&, LoadedFile& read) { read.status.modifiedNanoseconds -= 1; },
     .message = "another program wrote to it since it was loaded; nothing was written"},
};

TEST(SafeSave, ASaveRefusesAFileThatIsNoLongerAsItWasRead) {
  for (const ChangeCase& c : kChangeCases) {
    SaveFixture f;
    LoadedFile read;
    ASSERT_EQ(ReadLoadedFile(f.disk, kFile, kUnits + 1, read).failure, "");
    c.change(f, read);
    const std::string before = f.disk.Bytes(kFile);
    const SaveOutcome outcome = WriteUnitsInPlace(f.disk, f.table, kFile, &read);
    EXPECT_EQ(outcome.result.failure, std::string(kFile) + ": " + c.message) << c.what;
    EXPECT_TRUE(outcome.changedSinceRead) << c.what;
    EXPECT_TRUE(f.disk.Bytes(kFile) == before) << c.what;
    EXPECT_EQ(f.disk.Names(), std::vector<std::string>{kFile}) << c.what;
  }
  // As it was read: saved.
  SaveFixture f;
  LoadedFile read;
  ASSERT_EQ(ReadLoadedFile(f.disk, kFile, kUnits + 1, read).failure, "");
  EXPECT_TRUE(WriteUnitsInPlace(f.disk, f.table, kFile, &read).Ok());
  EXPECT_TRUE(f.disk.Bytes(kFile) == f.saved);
}

// The save compares only the records it writes: one it does not write is never overwritten, so
// another program's change to it stays in the file even where the file's time did not move.
TEST(SafeSave, AnotherProgramsChangeToARecordTheSaveDoesNotWriteIsKept) {
  SaveFixture f;
  LoadedFile read;
  ASSERT_EQ(ReadLoadedFile(f.disk, kFile, kUnits + 1, read).failure, "");
  ChangeWithTimeUnmoved(f, read, 3);
  ASSERT_TRUE(WriteUnitsInPlace(f.disk, f.table, kFile, &read).Ok());
  std::string both = f.saved;
  both[RecordOffset(3) + 5] = 'X';
  EXPECT_TRUE(f.disk.Bytes(kFile) == both);
}

/// Units 1, 2 and the last as a partial save gets them: as read from `f.old`, and as the table holds them
/// (unit 2 unchanged).
std::vector<UnitToWrite> SomeUnitsToWrite(const SaveFixture& f) {
  std::vector<UnitToWrite> units;
  for (const int unit : {1, 2, kUnits}) {
    UnitToWrite written{.unit = unit, .after = BuildRecord(UnitAt(f.table, unit))};
    std::copy_n(f.old.data() + RecordOffset(unit), kRecordSize, written.before.data());
    units.push_back(written);
  }
  return units;
}

/// The file's status as it was read, before anything else touched it.
FileStatus StatusAsRead(SaveFixture& f) {
  FileStatus read;
  EXPECT_EQ(f.disk.Status(kFile, true, read), 0);
  return read;
}

// A save of a few units read alone reads and writes only the records that changed, in the same order
// of syncs as a whole save, and any failing call leaves the file old or new.
TEST(SafeSave, ASaveOfSomeUnitsReadsAndWritesOnlyTheirChangedRecords) {
  SaveFixture f;
  const FileStatus read = StatusAsRead(f);
  FaultyFileSystem logging(f.disk);
  ASSERT_TRUE(WriteSomeUnitsInPlace(logging, kFile, read, SomeUnitsToWrite(f)).Ok());
  EXPECT_TRUE(f.disk.Bytes(kFile) == f.saved);
  EXPECT_EQ(f.disk.Names(), std::vector<std::string>{kFile});
  EXPECT_EQ(logging.bytesRead[kFile], 2 * kRecordSize);
  EXPECT_EQ(logging.bytesWritten[kFile], 2 * kRecordSize);
  const CallLog calls{logging};
  const std::string copy = RollbackName(kFile);
  EXPECT_TRUE(calls.Between(calls.Of("WriteAt", copy).back(), "Sync", copy, calls.Of("WriteAt", kFile).front()));
  EXPECT_TRUE(calls.Between(calls.Of("WriteAt", copy).back(), "SyncFolderOf", copy, calls.Of("WriteAt", kFile).front()));
  EXPECT_TRUE(calls.Between(calls.Of("WriteAt", kFile).back(), "Sync", kFile, calls.Of("Remove", copy).front()));

  const auto saveCalls = static_cast<int>(logging.log.size());
  for (int call = 0; call < saveCalls; ++call) {
    SaveFixture g;
    const FileStatus seen = StatusAsRead(g);
    FaultyFileSystem faulty(g.disk);
    faulty.failCall = call;
    faulty.error = EIO;
    Ended ended = Ended::Returned;
    try {
      const SaveOutcome outcome = WriteSomeUnitsInPlace(faulty, kFile, seen, SomeUnitsToWrite(g));
      if (!outcome.Ok()) ended = Ended::Failed;
    } catch (const SimulatedCrash&) {
      ended = Ended::Killed;
    }
    ExpectOldOrNew(g, ended, "call " + std::to_string(call) + " fails");
  }
}

TEST(SafeSave, ASaveOfSomeUnitsRefusesAFileNoLongerAsTheyWereRead) {
  const struct {
    const char* what;
    void (*change)(SaveFixture&, FileStatus&);
    const char* message;
  } cases[] = {
      {"a unit it writes, changed with the time unmoved",
       [](SaveFixture& f, FileStatus& read) {
         LoadedFile asRead{.status = read};
         ChangeWithTimeUnmoved(f, asRead, 1);
         read = asRead.status;
       },
       "another program changed 1 unit in it since it was loaded; nothing was written"},
      {"a unit it does not write, changed", [](SaveFixture&, FileStatus& read) { read.modifiedNanoseconds -= 1; },
       "another program wrote to it since it was loaded; nothing was written"},
      {"the file replaced", [](SaveFixture& f, FileStatus&) { f.disk.Put(kFile, f.old); },
       "the file was replaced by another one since it was loaded; nothing was written"},
      {"the length changed", [](SaveFixture&, FileStatus& read) { read.size -= 1; },
       "another program changed its length since it was loaded; nothing was written"},
  };
  for (const auto& c : cases) {
    SaveFixture f;
    FileStatus read = StatusAsRead(f);
    c.change(f, read);
    const std::string before = f.disk.Bytes(kFile);
    const SaveOutcome outcome = WriteSomeUnitsInPlace(f.disk, kFile, read, SomeUnitsToWrite(f));
    EXPECT_EQ(outcome.result.failure, std::string(kFile) + ": " + c.message) << c.what;
    EXPECT_TRUE(outcome.changedSinceRead) << c.what;
    EXPECT_TRUE(f.disk.Bytes(kFile) == before) << c.what;
    EXPECT_EQ(f.disk.Names(), std::vector<std::string>{kFile}) << c.what;
  }
}

TEST(SafeSave, WholeFilesAreCreatedOrReplacedUnderAnotherNameFirst) {
  // Each writer is failed at every call it makes: the old file stays, or the new one is whole in its
  // place; a failure once it is in place (its folder's sync, a look at it) is reported all the same.
  struct Writer {
    const char* what;
    const char* old;  // the file there before, or nullptr
    FileResult (*write)(FileSystem& files);
  };
  const Writer writers[] = {
      {"replaced", "old",
       [](FileSystem& files) { return ReplaceFileWhole(files, "/out.csv", "new"); }},
      {"created", nullptr,
       [](FileSystem& files) {
         const CreatedFile created = CreateFileWhole(files, "/out.csv", "new", 0640);
         if (created.result.Ok()) {
           EXPECT_EQ(created.status.permissions, 0640u);
         }
         return created.result;
       }},
  };
  for (const Writer& writer : writers) {
    const auto prepared = [&] {
      auto disk = std::make_unique<MemoryFileSystem>();
      if (writer.old != nullptr) disk->Put("/out.csv", writer.old, 0640);
      return disk;
    };
    const int calls = [&] {
      const auto disk = prepared();
      FaultyFileSystem counting(*disk);
      EXPECT_TRUE(writer.write(counting).Ok()) << writer.what;
      return counting.calls;
    }();
    for (int call = 0; call < calls; ++call) {
      const auto disk = prepared();
      FaultyFileSystem faulty(*disk);
      faulty.failCall = call;
      const FileResult result = writer.write(faulty);
      const bool returned = result.Ok();
      if (!returned) {
        EXPECT_TRUE(result.failure.starts_with("/out.csv: ")) << result.failure;
      }
      const std::string at = std::string(writer.what) + ", failing " + faulty.log[call];
      // Only the name written under can fail to go unreported: it is never read as the file.
      const bool leftBeside = faulty.log[call] == "Remove";
      EXPECT_EQ(returned, leftBeside) << at;
      if (leftBeside) continue;
      const bool inPlace = faulty.log[call] == "SyncFolderOf" || (faulty.log[call] == "Status" && call == calls - 1);
      if (inPlace || writer.old != nullptr) {
        EXPECT_EQ(disk->Bytes("/out.csv"), inPlace ? "new" : writer.old) << at;
        FileStatus status;
        EXPECT_EQ(disk->Status("/out.csv", true, status), 0);
        EXPECT_EQ(status.permissions, 0640u) << at;
      }
      EXPECT_EQ(disk->Names(), inPlace || writer.old != nullptr ? std::vector<std::string>{"/out.csv"}
                                                              : std::vector<std::string>{})
          << at;
    }
  }

  MemoryFileSystem disk;
  const CreatedFile created = CreateFileWhole(disk, "/NEW.EQP", "bytes", 0604);
  EXPECT_TRUE(created.result.Ok());
  EXPECT_EQ(disk.Bytes("/NEW.EQP"), "bytes");
  EXPECT_EQ(created.status.permissions, 0604u);
  EXPECT_EQ(disk.Names(), std::vector<std::string>{"/NEW.EQP"});
  // A file that appears under the name is never replaced.
  EXPECT_EQ(CreateFileWhole(disk, "/NEW.EQP", "other", 0600).result.failure,
            "/NEW.EQP: a new file of that name appeared while saving; nothing was written");
  EXPECT_EQ(disk.Bytes("/NEW.EQP"), "bytes");
  EXPECT_EQ(disk.Names(), std::vector<std::string>{"/NEW.EQP"});
}

}  // namespace
}  // namespace kest
