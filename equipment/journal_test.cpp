#include "equipment/journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "testing/memory_files.h"
#include "tools/demo_file.h"

namespace kest {
namespace {

constexpr const char* kFile = "/games/UNITS.EQP";
const std::string kJournal = std::string(kFile) + ".journal";
const RescuePlaces kPlaces = {.stateHome = "", .home = "/home/ann", .temporary = "/tmp"};

/// A loaded file of 12 units, its history and its journal, as the editor holds them.
struct JournalFixture {
  MemoryFileSystem disk;
  UnitTable table;
  LoadedFile loaded;
  UnitHistory history;
  Journal journal;

  explicit JournalFixture(const std::string& fileName = kFile, std::uint32_t permissions = 0640) : name(fileName) {
    disk.Put(name, MakeEquipmentFile({.unitCount = 12, .seed = 3}), permissions);
    table = CreateUnitTable(13);
    EXPECT_EQ(LoadUnits(disk, table, name, loaded).failure, "");
  }
  /// One step: `change` made on unit `unit`, recorded.
  void Change(int unit, const std::function<void(Unit&)>& change) {
    const RawRecord before = BuildRecord(UnitAt(table, unit));
    change(UnitAt(table, unit));
    RecordChange(history, unit, before, BuildRecord(UnitAt(table, unit)));
  }
  void SetCost(int unit, int cost) {
    Change(unit, [cost](Unit& u) { u.Stats.Cost = static_cast<std::int16_t>(cost); });
  }
  /// The file as the editor saves it, in place: the table written, the history marked saved.
  void Save() {
    disk.Rewrite(name, loaded.head + RecordBytes(table));
    ASSERT_EQ(LoadUnits(disk, table, name, loaded).failure, "");
    MarkSaved(history);
  }
  void Sync(FileSystem& files) { SyncJournal(journal, files, history, table, name, loaded, kPlaces); }
  void Sync() { Sync(disk); }
  /// The journal's handle closed, as the end of the process closes it.
  void Kill() {
    // A crash may have left the handle closed already: the end of a process closes what is left.
    if (journal.handle >= 0) IgnoreResult(disk.Close(journal.handle), "the process is ending");
    journal.handle = -1;
  }
  /// The journals on offer now, for the file as it is on disk.
  std::vector<KeptCopy> Offered() {
    UnitTable now = CreateUnitTable(13);
    LoadedFile loadedNow;
    EXPECT_EQ(LoadUnits(disk, now, name, loadedNow).failure, "");
    return JournalCopies(disk, name, now, loadedNow, kPlaces);
  }
  /// The records of the file as it is on disk with the one journal on offer restored.
  std::string Restored() {
    UnitTable now = CreateUnitTable(13);
    LoadedFile loadedNow;
    EXPECT_EQ(LoadUnits(disk, now, name, loadedNow).failure, "");
    const std::vector<KeptCopy> copies = JournalCopies(disk, name, now, loadedNow, kPlaces);
    EXPECT_LE(copies.size(), 1u);
    if (!copies.empty()) {
      EXPECT_EQ(copies[0].problem, "");
      for (const UnitChange& change : copies[0].changes) {
        EXPECT_TRUE(BuildRecord(UnitAt(now, change.unit)) == change.before) << change.unit;
        UnitAt(now, change.unit) = SplitRecord(change.after);
      }
    }
    return RecordBytes(now);
  }
  std::string Held() const { return RecordBytes(table); }
  std::string name;
};

/// What each step of a run does to the fixture.
using Action = std::function<void(JournalFixture&)>;

/// A run of steps of every kind: values, a name, undo, redo, a change after undo, a save, undo across it.
const std::vector<Action>& EveryKindOfStep() {
  static const std::vector<Action> steps = {
      [](JournalFixture& f) { f.SetCost(2, 11); },
      [](JournalFixture& f) { f.Change(5, [](Unit& u) { u.Name = std::string("Renamed") + std::string(13, '\0'); }); },
      [](JournalFixture& f) { f.SetCost(2, 12); },
      [](JournalFixture& f) { EXPECT_NE(UndoStep(f.history, f.table), 0); },
      [](JournalFixture& f) { EXPECT_NE(UndoStep(f.history, f.table), 0); },
      [](JournalFixture& f) { EXPECT_NE(RedoStep(f.history, f.table), 0); },
      [](JournalFixture& f) { f.SetCost(9, 99); },  // drops the undone step
      [](JournalFixture& f) { f.Save(); },
      [](JournalFixture& f) { EXPECT_NE(UndoStep(f.history, f.table), 0); },  // across the save: unsaved again
      [](JournalFixture& f) { EXPECT_NE(UndoStep(f.history, f.table), 0); },
      [](JournalFixture& f) { f.SetCost(12, 7); },
  };
  return steps;
}

TEST(Journal, RestoresExactlyEveryStepOfARunOfEveryKind) {
  JournalFixture f;
  for (std::size_t i = 0; i < EveryKindOfStep().size(); ++i) {
    EveryKindOfStep()[i](f);
    f.Sync();
    // A kill here: the journal gives back exactly what the editor held.
    const int handle = f.journal.handle;
    if (handle >= 0) { EXPECT_EQ(f.disk.Close(handle), 0); }
    EXPECT_TRUE(f.Restored() == f.Held()) << "after step " << i;
    if (handle >= 0) {
      EXPECT_EQ(f.disk.Open(f.journal.path, OpenMode::ReadWrite, 0, f.journal.handle), 0);
      EXPECT_EQ(f.disk.Lock(f.journal.handle), 0);
    }
  }
  EXPECT_EQ(f.journal.path, kJournal);
  FileStatus status;
  ASSERT_EQ(f.disk.Status(kJournal, false, status), 0);
  EXPECT_EQ(status.permissions, 0640u);  // never readable by more than the file
}

TEST(Journal, AKeyThatChangesNothingWritesNothing) {
  JournalFixture f;
  FaultyFileSystem faulty(f.disk);
  f.Sync(faulty);  // nothing changed yet: no journal
  EXPECT_TRUE(faulty.log.empty());
  f.SetCost(3, 40);
  f.Sync(faulty);
  EXPECT_FALSE(faulty.log.empty());
  faulty.log.clear();
  f.Sync(faulty);
  EXPECT_TRUE(faulty.log.empty());
}

TEST(Journal, GoesOnASaveOnUndoingToTheFileAndComesBackAtTheNextChange) {
  JournalFixture f;
  f.SetCost(3, 40);
  f.Sync();
  ASSERT_TRUE(f.disk.Has(kJournal));
  f.Save();
  f.Sync();
  EXPECT_FALSE(f.disk.Has(kJournal));
  f.SetCost(4, 41);
  f.Sync();
  EXPECT_TRUE(f.disk.Has(kJournal));
  EXPECT_NE(UndoStep(f.history, f.table), 0);  // back to the file as saved: nothing to restore
  f.Sync();
  EXPECT_FALSE(f.disk.Has(kJournal));
  EXPECT_NE(RedoStep(f.history, f.table), 0);
  f.Sync();
  f.Kill();
  EXPECT_TRUE(f.Restored() == f.Held());
  RemoveJournal(f.journal, f.disk);
  EXPECT_EQ(f.disk.Names(), std::vector<std::string>{kFile});
  // Removed with changes still unsaved: the next journal starts from all that differs from the file.
  f.SetCost(6, 6);
  f.Sync();
  f.Kill();
  EXPECT_TRUE(f.Restored() == f.Held());
}

TEST(Journal, StepsPastWhatTheHistoryKeepsForItAreCaughtUpInOneStep) {
  JournalFixture f;
  const int original = UnitAt(f.table, 2).Stats.Cost;
  f.SetCost(2, original + 1);
  f.Sync();
  // Unit 2 back as the file has it, then more steps than are kept between two syncs.
  f.SetCost(2, original);
  for (std::size_t i = 0; i <= kUnjournaledLimit; ++i) f.SetCost(3 + static_cast<int>(i % 2), static_cast<int>(i % 200));
  EXPECT_TRUE(f.history.unjournaledLost);
  EXPECT_TRUE(f.history.unjournaled.empty());
  const std::int64_t before = f.journal.end;
  f.Sync();
  EXPECT_LT(f.journal.end - before, 1000) << "one step of what differs, not every step";
  f.Kill();
  EXPECT_TRUE(f.Restored() == f.Held());
}

TEST(Journal, ATornLastRecordRestoresEveryWholeRecordBeforeIt) {
  JournalFixture f;
  f.SetCost(2, 11);
  f.SetCost(3, 12);
  f.Sync();
  const std::string beforeLast = f.Held();
  const std::int64_t lastStart = f.journal.end;
  f.Change(7, [](Unit& u) { u.Stats.Movement = 33; });
  f.Sync();
  f.Kill();
  const std::string whole = f.disk.Bytes(kJournal);
  for (std::int64_t cut = lastStart; cut < static_cast<std::int64_t>(whole.size()); ++cut) {
    f.disk.Put(kJournal, whole.substr(0, static_cast<std::size_t>(cut)), 0640);
    EXPECT_TRUE(f.Restored() == beforeLast) << "cut at " << cut;
  }
  // A whole record that is not what its checksum says is a tear too.
  for (std::int64_t flipped = lastStart; flipped < static_cast<std::int64_t>(whole.size()); flipped += 7) {
    std::string bytes = whole;
    bytes[static_cast<std::size_t>(flipped)] ^= 0x20;
    f.disk.Put(kJournal, bytes, 0640);
    EXPECT_TRUE(f.Restored() == beforeLast) << "byte " << flipped;
  }
}

TEST(Journal, AKillOrAFailureAtAnyCallLeavesAPrefixOfTheSteps) {
  for (const bool crash : {true, false}) {
    for (int call = 0;; ++call) {
      JournalFixture f;
      FaultyFileSystem faulty(f.disk);
      (crash ? faulty.crashCall : faulty.failCall) = call;
      std::vector<std::string> states = {f.Held()};  // what the editor held after each step
      bool killed = false;
      for (const Action& step : EveryKindOfStep()) {
        step(f);
        states.push_back(f.Held());
        try {
          f.Sync(faulty);
        } catch (const SimulatedCrash&) {
          killed = true;
          break;
        }
      }
      const int callsInRun = faulty.calls;
      if (!crash) {
        faulty.failCall = -1;
        f.SetCost(1, 1);  // a failed write is caught up at the next step
        f.Sync(faulty);
      }
      f.Kill();
      const std::string restored = f.Restored();
      if (crash) {
        // What is read back is the state after some step; with nothing lost but the step being written.
        const std::size_t shown = states.size() - 1;
        EXPECT_TRUE(restored == states[shown] || restored == states[shown - 1] ||
                    (shown >= 8 && restored == states[8]))  // a kill right after the save: the file holds it
            << "kill at call " << call;
      } else {
        EXPECT_TRUE(restored == f.Held()) << "failure at call " << call << ": " << faulty.log[call];
      }
      if (!killed && call >= callsInRun) break;
    }
  }
}

TEST(Journal, AFileChangedSinceIsMergedFieldByFieldAndCountsWhatBothChanged) {
  JournalFixture f;
  f.SetCost(3, 40);
  f.Change(5, [](Unit& u) { u.Name = std::string("Ours") + std::string(16, '\0'); });
  f.SetCost(3, 41);
  f.Sync();
  f.Kill();
  // Another program changes another field of unit 3, the name of unit 5, and unit 7.
  UnitTable theirs = CreateUnitTable(13);
  LoadedFile ignored;
  ASSERT_EQ(LoadUnits(f.disk, theirs, kFile, ignored).failure, "");
  UnitAt(theirs, 3).Stats.Movement = 9;
  UnitAt(theirs, 5).Name = std::string("Theirs") + std::string(14, '\0');
  UnitAt(theirs, 7).Stats.Cost = 1;
  f.disk.Rewrite(kFile, f.loaded.head + RecordBytes(theirs));

  const std::vector<KeptCopy> copies = f.Offered();
  ASSERT_EQ(copies.size(), 1u);
  const KeptCopy& copy = copies[0];
  EXPECT_EQ(copy.kind, KeptCopy::Kind::Journal);
  EXPECT_EQ(copy.path, kJournal);
  EXPECT_EQ(copy.problem, "");
  EXPECT_EQ(copy.bothChanged.size(), 1u);  // the name of unit 5
  ASSERT_EQ(copy.changes.size(), 2u);  // unit 7 is the other program's alone: nothing to restore there
  EXPECT_EQ(copy.changes[0].unit, 3);
  const Unit three = SplitRecord(copy.changes[0].after);
  EXPECT_EQ(three.Stats.Cost, 41);
  EXPECT_EQ(three.Stats.Movement, 9);  // what the other program changed is kept
  EXPECT_EQ(copy.changes[1].unit, 5);
  EXPECT_EQ(SplitRecord(copy.changes[1].after).Name, std::string("Ours") + std::string(16, '\0'));
  EXPECT_TRUE(copy.changes[1].before == BuildRecord(UnitAt(theirs, 5)));

  // A file now too short for the journal's units cannot take it.
  f.disk.Rewrite(kFile, MakeEquipmentFile({.unitCount = 4, .seed = 3}));
  UnitTable shorter = CreateUnitTable(5);
  LoadedFile loadedShorter;
  ASSERT_EQ(LoadUnits(f.disk, shorter, kFile, loadedShorter).failure, "");
  const std::vector<KeptCopy> refused = JournalCopies(f.disk, kFile, shorter, loadedShorter, kPlaces);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].problem, "it holds 12 units, the file 4");
}

TEST(Journal, OnlyTheUsersOwnJournalsOfThisFileAreOfferedAndNoneIsOverwritten) {
  JournalFixture f;
  f.SetCost(3, 40);
  f.Sync();
  f.Kill();
  const std::string ours = f.disk.Bytes(kJournal);
  // A link, another user's journal and one naming another file, at the next names.
  f.disk.PutLink(kJournal + ".1", kJournal);
  f.disk.PutOwnedBy(2000, kJournal + ".2", ours);
  JournalFixture other("/games/OTHER.EQP");
  other.disk.Put(other.name, other.disk.Bytes(other.name));  // another inode than this file's
  ASSERT_EQ(LoadUnits(other.disk, other.table, other.name, other.loaded).failure, "");
  other.SetCost(3, 40);
  other.Sync();
  other.Kill();
  f.disk.Put(kJournal + ".3", other.disk.Bytes("/games/OTHER.EQP.journal"), 0640);
  f.disk.Put(kJournal + ".4", "not a journal", 0640);
  const std::vector<KeptCopy> copies = f.Offered();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].path, kJournal);

  // A new run's journal takes the first free name; while it runs, it is not offered to another.
  JournalFixture again;
  again.disk = std::move(f.disk);
  again.SetCost(4, 4);
  again.Sync();
  EXPECT_EQ(again.journal.path, kJournal + ".5");
  EXPECT_EQ(again.Offered().size(), 1u);
  EXPECT_EQ(again.disk.Bytes(kJournal + ".2"), ours);  // another user's is left alone
  EXPECT_TRUE(again.disk.Has(kJournal + ".1"));
}

TEST(Journal, GoesToTheStateFolderWhereTheFilesFolderRefusesUnderAShortNameWhereLong) {
  const std::string longName = "/games/" + std::string(251, 'L') + ".EQP";
  struct Case {
    const char* what;
    std::string fileName;
    std::string refused;
    std::string folder;  // where the journal goes
    bool shortName;
  };
  const Case cases[] = {
      {.what = "refused beside", .fileName = kFile, .refused = "/games/",
       .folder = "/home/ann/.local/state/kestedit/", .shortName = false},
      {.what = "a long name", .fileName = longName, .refused = "", .folder = "/games/", .shortName = true},
  };
  for (const Case& c : cases) {
    JournalFixture f(c.fileName);
    FaultyFileSystem faulty(f.disk);
    faulty.refusedPrefix = c.refused;
    f.SetCost(3, 40);
    f.Sync(faulty);
    EXPECT_EQ(f.journal.written.failure, "") << c.what;
    EXPECT_TRUE(f.journal.path.starts_with(c.folder)) << c.what << ": " << f.journal.path;
    EXPECT_EQ(IsShortCopyName(f.journal.path), c.shortName) << f.journal.path;
    if (c.shortName) {
      EXPECT_EQ(f.disk.Bytes(f.journal.recordPath), WholePath(c.fileName));
    }
    f.Kill();
    const std::vector<KeptCopy> copies = f.Offered();
    ASSERT_EQ(copies.size(), 1u) << c.what;
    EXPECT_EQ(copies[0].alsoRemoved.size(), c.shortName ? 1u : 0u) << c.what;
    EXPECT_TRUE(f.Restored() == f.Held()) << c.what;
  }
}

TEST(Journal, ARescueCopyAfterACrashTakesTheJournalsPlace) {
  JournalFixture f;
  f.SetCost(3, 40);
  f.Sync();
  CrashRescue rescue = PrepareCrashRescue(f.disk, f.table, f.loaded, f.history, kFile, kPlaces);
  rescue.journalPath = &f.journal.path;
  rescue.journalRecordPath = &f.journal.recordPath;
  ASSERT_NE(WriteRescueAfterCrash(rescue), nullptr);
  EXPECT_FALSE(f.disk.Has(kJournal));
  EXPECT_TRUE(f.disk.Has(std::string(kFile) + ".unsaved"));
}


TEST(Journal, IsNeverSilentlyOffAndGoesWhereverThereIsRoom) {
  const std::string state = "/home/ann/.local/state/kestedit/" + PathAsFileName(kFile) + ".journal";
  const std::string lastPlace = "/tmp/" + PathAsFileName(kFile) + ".journal";
  struct Change {
    std::string full;    // where the disk is full for this change ("" none, "/" everywhere)
    const char* failing; // the call that fails each time it is made ("" none)
    bool safe;           // the change is journalled: `written` is empty
    std::string journal; // where the journal is afterwards ("" none)
    int steps = 1;       // the steps made before this sync, one record each
    int roomFor = -1;    // the whole records the disk has room for, then part of one; -1 no end
    int unit = 0;        // the unit its steps change; 0: one of its own
  };
  struct Case {
    const char* what;
    std::vector<Change> changes;
  };
  const Case cases[] = {
      {"full beside the file, room in the state folder", {{"/games/", "", true, state}}},
      {"no room anywhere, then room again",
       {{"/", "", false, ""}, {"/", "", false, ""}, {"", "", true, kJournal}}},
      {"a journal beside that fills up moves", {{"", "", true, kJournal}, {"/games/", "", true, state}}},
      {"a sync that fails is not safe", {{"", "Sync", false, ""}, {"", "", true, kJournal}}},
      {"a folder that cannot be synced is not safe", {{"", "SyncFolderOf", false, ""}, {"", "", true, kJournal}}},
      {"a journal that cannot be locked is not used", {{"", "WaitForLock", false, ""}, {"", "", true, kJournal}}},
      {"a sync of a later step that fails", {{"", "", true, kJournal}, {"", "Sync", false, kJournal},
                                             {"", "", true, kJournal}}},
      // All on one unit: the catch-up is as long as one step's record, so that a whole record left
      // behind it by the write that ran out of room would be read as a step after it.
      {"room for two records of three, then a catch-up",
       {{"", "", true, kJournal, 1, -1, 3}, {"", "", false, kJournal, 3, 2, 3},
        {"", "", true, kJournal, 1, -1, 3}}},
  };
  const auto record = static_cast<std::int64_t>(ProvenanceRecord(HistoryStep{{.unit = 3}}).size());
  for (const Case& c : cases) {
    JournalFixture f;
    FaultyFileSystem faulty(f.disk);
    int cost = 20;
    for (std::size_t i = 0; i < c.changes.size(); ++i) {
      const Change& change = c.changes[i];
      const std::string what = std::string(c.what) + ", change " + std::to_string(i);
      faulty.fullPrefix = change.full;
      const int unit = change.unit > 0 ? change.unit : 3 + static_cast<int>(i);
      for (int step = 0; step < change.steps; ++step) f.SetCost(unit, ++cost);
      faulty.failEvery = change.failing;
      faulty.writeBudget = change.roomFor < 0 ? -1 : change.roomFor * record + record / 2;
      f.Sync(faulty);
      EXPECT_EQ(f.journal.written.Ok(), change.safe) << what << ": " << f.journal.written.failure;
      // What is said is the last place's failure, the place named: here the temporary folder, which has none.
      if (!change.safe) {
        EXPECT_EQ(f.journal.written.failure, lastPlace + ": " + SystemReason(EACCES)) << what;
      }
      EXPECT_EQ(f.journal.path, change.journal) << what;
      std::vector<std::string> names = {kFile};
      if (!change.journal.empty()) names.push_back(change.journal);
      std::sort(names.begin(), names.end());
      EXPECT_EQ(f.disk.Names(), names) << what << ": nothing else is left";
    }
    // What the last change left restores exactly what was held.
    f.Kill();
    EXPECT_TRUE(f.Restored() == f.Held()) << c.what;
  }
}


TEST(Journal, OneOfTheEarlierFormatIsStillRestored) {
  JournalFixture f;
  const RawRecord before = BuildRecord(UnitAt(f.table, 4));
  f.SetCost(4, 44);
  // The earlier header: magic, path, the base's identity and a checksum; no count, process or time.
  const BaseIdentity base = IdentityOf(f.loaded);
  std::string header = "KESTJNL1";
  const auto put = [&header](std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) header += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(std::string(kFile).size(), 4);
  header += kFile;
  for (const std::uint64_t value : {base.device, base.inode, static_cast<std::uint64_t>(base.size),
                                    static_cast<std::uint64_t>(base.modifiedNanoseconds), base.recordsHash}) {
    put(value, 8);
  }
  put(Fnv1aHash(header), 8);
  const HistoryStep step = {{.unit = 4, .before = before, .after = BuildRecord(UnitAt(f.table, 4))}};
  f.disk.Put(kJournal, header + ProvenanceRecord(step), 0640);
  const std::vector<KeptCopy> copies = f.Offered();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].unitsThen, 0);  // not recorded
  EXPECT_TRUE(f.Restored() == f.Held());
}


TEST(Journal, StartsAfreshWithAllThatDiffersOnceItGrowsLong) {
  MemoryFileSystem disk;
  disk.Put(kFile, MakeEquipmentFile({.unitCount = 2000, .seed = 3}), 0640);
  UnitTable table = CreateUnitTable(2001);
  LoadedFile loaded;
  ASSERT_EQ(LoadUnits(disk, table, kFile, loaded).failure, "");
  UnitHistory history;
  Journal journal;
  std::int64_t longest = 0;
  bool fresh = false;
  // Every unit changed each time: one step of all that differs, about 200 KB, at each sync.
  for (int round = 1; round <= 400 && !fresh; ++round) {
    for (int unit = 1; unit <= 2000; ++unit) {
      const RawRecord before = BuildRecord(UnitAt(table, unit));
      UnitAt(table, unit).Stats.Cost = static_cast<std::int16_t>(round);
      RecordChange(history, unit, before, BuildRecord(UnitAt(table, unit)));
    }
    const std::int64_t end = journal.end;
    SyncJournal(journal, disk, history, table, kFile, loaded, kPlaces);
    ASSERT_EQ(journal.written.failure, "");
    fresh = journal.end < end;
    longest = std::max(longest, journal.end);
  }
  EXPECT_TRUE(fresh) << "a journal of " << longest << " bytes";
  EXPECT_LE(longest, kJournalFreshAfter);
  EXPECT_EQ(disk.Names(), (std::vector<std::string>{kFile, kJournal + ".1"}));  // the long one is gone
  EXPECT_EQ(disk.Close(journal.handle), 0);
  UnitTable now = CreateUnitTable(2001);
  LoadedFile loadedNow;
  ASSERT_EQ(LoadUnits(disk, now, kFile, loadedNow).failure, "");
  const std::vector<KeptCopy> copies = JournalCopies(disk, kFile, now, loadedNow, kPlaces);
  ASSERT_EQ(copies.size(), 1u);
  for (const UnitChange& change : copies[0].changes) UnitAt(now, change.unit) = SplitRecord(change.after);
  EXPECT_TRUE(RecordBytes(now) == RecordBytes(table));
}

}  // namespace
}  // namespace kest
