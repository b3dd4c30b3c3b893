// The journal on the real disk with its syncs on a worker thread, behind a disk whose syncs are slow.
#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "equipment/disk_file_system.h"
#include "equipment/journal.h"
#include "testing/slow_sync_files.h"
#include "tools/demo_file.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Counts = SlowSyncFileSystem::Counts;

/// A 12-unit file in a folder of its own, its history and a journal that syncs aside.
struct SyncAsideFixture {
  fs::path folder = fs::temp_directory_path() / ("kest_journal_sync_" + std::to_string(std::random_device()()));
  DiskFileSystem disk;
  SlowSyncFileSystem slow{disk, 100ms};
  std::string name;
  UnitTable table = CreateUnitTable(13);
  LoadedFile loaded;
  UnitHistory history;
  Journal journal{.syncAside = true};
  RescuePlaces places;
  Counts before;  ///< the counts before the change under test

  SyncAsideFixture() {
    fs::create_directories(folder);
    name = (folder / "UNITS.EQP").string();
    places.temporary = folder.string();
    WriteFileBytes(name, MakeEquipmentFile({.unitCount = 12, .seed = 5}));
    EXPECT_EQ(LoadUnits(disk, table, name, loaded).failure, "");
  }
  ~SyncAsideFixture() {
    RemoveJournal(journal, slow);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  /// A cost set on `unit`, recorded and journalled, as before the next key wait.
  void Change(int unit, int cost) {
    const RawRecord before = BuildRecord(UnitAt(table, unit));
    UnitAt(table, unit).Stats.Cost = static_cast<std::int16_t>(cost);
    RecordChange(history, unit, before, BuildRecord(UnitAt(table, unit)));
    SyncJournal(journal, slow, history, table, name, loaded, places);
  }
  Counts WaitUntil(const std::function<bool(const Counts&)>& ready) { return slow.WaitUntil(ready, 10s); }
};

// The key after a change waits for its write, not for the disk; what leaving, saving and rescuing
// do next happens only once the sync in flight is done, and never on a handle under it.
TEST(JournalSyncAside, EachWriteIsDoneAtOnceAndItsSyncEndsBeforeLeavingSavingOrRescuing) {
  struct Case {
    const char* what;
    void (*finish)(SyncAsideFixture&);
  };
  constexpr Case kCases[] = {
      {"leaving: the journal removed", [](SyncAsideFixture& f) { RemoveJournal(f.journal, f.slow); }},
      {"saving or rescuing: the syncs waited for", [](SyncAsideFixture& f) { FinishJournalSyncs(f.journal); }},
  };
  for (const Case& c : kCases) {
    SyncAsideFixture f;
    f.Change(2, 40);  // a new journal
    ASSERT_EQ(f.journal.written.failure, "") << c.what;
    FinishJournalSyncs(f.journal);
    const Counts made = f.slow.Now();
    f.Change(3, 41);  // appended: its sync is the worker's
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(f.journal.path)), f.journal.end) << c.what;
    const Counts asked = f.WaitUntil([&](const Counts& n) { return n.begun > made.begun; });
    EXPECT_TRUE(asked.onOtherThread) << c.what;
    c.finish(f);
    const Counts after = f.slow.Now();
    EXPECT_EQ(after.ended, after.begun) << c.what;
    EXPECT_FALSE(after.touchedUnderSync) << c.what;
    EXPECT_EQ(f.journal.written.failure, "") << c.what;
  }
}

// The first change makes the journal and writes its header and step at once; its syncs, its
// folder's included, are the worker's first request, done before the request of any later step,
// so that no step counts as durable before the header and the name that lead to it.
TEST(JournalSyncAside, ANewJournalIsWrittenAtOnceAndItsSyncsFolderIncludedComeFirstOnTheWorker) {
  using Call = SlowSyncFileSystem::Event::Call;
  SyncAsideFixture f;
  f.Change(2, 40);
  ASSERT_EQ(f.journal.written.failure, "");
  EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(f.journal.path)), f.journal.end);
  EXPECT_EQ(f.slow.Now().ended, 0);  // the next key is read while the disk still works on the new journal
  f.Change(3, 41);
  EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(f.journal.path)), f.journal.end);
  FinishJournalSyncs(f.journal);
  EXPECT_EQ(f.journal.written.failure, "");
  const Counts done = f.slow.Now();
  EXPECT_EQ(done.ended, done.begun);

  std::vector<SlowSyncFileSystem::Event> syncs;
  int lastWrite = -1;
  const std::vector<SlowSyncFileSystem::Event> events = f.slow.Events();
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].call == Call::Write) {
      EXPECT_TRUE(events[i].onMaker);
      lastWrite = static_cast<int>(i);
    } else {
      EXPECT_FALSE(events[i].onMaker);
      syncs.push_back(events[i]);
    }
  }
  ASSERT_GE(syncs.size(), 2u);
  EXPECT_EQ(syncs[0].call, Call::SyncData);
  EXPECT_EQ(syncs[0].handle, f.journal.handle);
  EXPECT_EQ(syncs[1].call, Call::SyncFolder);
  EXPECT_EQ(syncs[1].path, f.journal.path);
  EXPECT_EQ(std::count_if(syncs.begin(), syncs.end(), [](const auto& e) { return e.call == Call::SyncFolder; }), 1);
  // Whatever was written last, a sync of the journal began after it.
  EXPECT_TRUE(std::any_of(events.begin() + lastWrite + 1, events.end(),
                          [](const auto& e) { return e.call == Call::SyncData; }));
}

// A sync that fails on the worker, an appended step's or a new journal's, is the journal's failure,
// found at the next key or by a wait for the syncs; the next change goes to a new journal, whole and
// synced, in another place first (here the temporary folder's name), and the failing one goes.
TEST(JournalSyncAside, AFailedSyncIsTheJournalsFailureAndTheNextChangeMakesANewOne) {
  struct Case {
    const char* what;
    bool newJournalFails;  // false: the journal is made and synced, then a step's sync fails
    void (*find)(SyncAsideFixture&);
  };
  const auto atTheNextKey = [](SyncAsideFixture& f) {
    (void)f.WaitUntil([&f](const Counts& n) { return n.ended > f.before.ended; });
    SyncJournal(f.journal, f.slow, f.history, f.table, f.name, f.loaded, f.places);
  };
  const auto waitingForTheSyncs = [](SyncAsideFixture& f) { FinishJournalSyncs(f.journal); };
  const Case kCases[] = {
      {"a step's, at the next key", false, atTheNextKey},
      {"a step's, waiting for the syncs", false, waitingForTheSyncs},
      {"the new journal's, at the next key", true, atTheNextKey},
      {"the new journal's, waiting for the syncs", true, waitingForTheSyncs},
  };
  for (const Case& c : kCases) {
    SyncAsideFixture f;
    if (c.newJournalFails) {
      f.slow.FailSyncs(EIO);
    } else {
      f.Change(2, 40);
      FinishJournalSyncs(f.journal);
      f.slow.FailSyncs(EIO);
    }
    f.before = f.slow.Now();
    f.Change(3, 41);
    const std::string failing = f.journal.path;
    const std::string failedIn = f.journal.folder;
    EXPECT_EQ(f.journal.written.failure, "") << c.what;  // not known yet: the sync is in flight
    c.find(f);
    EXPECT_EQ(f.journal.written.failure, failing + ": " + SystemReason(EIO)) << c.what;  // the journal whose sync failed
    EXPECT_EQ(JournalFailureReason(f.journal), SystemReason(EIO)) << c.what;
    f.slow.FailSyncs(0);
    f.Change(4, 42);
    EXPECT_EQ(f.journal.written.failure, "") << c.what;
    EXPECT_NE(f.journal.path, failing) << c.what;
    EXPECT_NE(f.journal.folder, failedIn) << c.what;  // the place whose disk failed is tried last
    EXPECT_FALSE(fs::exists(failing)) << c.what;
    FinishJournalSyncs(f.journal);
    EXPECT_EQ(f.journal.written.failure, "") << c.what;
  }
}

}  // namespace
}  // namespace kest
