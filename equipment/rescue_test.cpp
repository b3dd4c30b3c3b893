#include "equipment/rescue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "tools/demo_file.h"
#include "testing/memory_files.h"

namespace kest {
namespace {

constexpr const char* kFile = "/games/UNITS.EQP";
const RescuePlaces kPlaces = {.stateHome = "", .home = "/home/ann", .temporary = "/tmp"};

/// A loaded file with one unsaved edit, and the bytes a rescue copy of it holds.
struct RescueFixture {
  MemoryFileSystem disk;
  UnitTable table;
  LoadedFile loaded;
  std::string original;
  std::string rescued;  ///< with the trailing bytes

  explicit RescueFixture(std::uint32_t permissions = 0640, std::string trailing = std::string(70000, '\0') + "end") {
    original = MakeEquipmentFile({.unitCount = 12, .seed = 8, .trailingBytes = std::move(trailing)});
    disk.Put(kFile, original, permissions);
    table = CreateUnitTable(13);
    EXPECT_EQ(LoadUnits(disk, table, kFile, loaded).failure, "");
    UnitAt(table, 12).Stats.Cost = 77;
    UnitAt(table, 3).Name = "Open";  // a name without its NULs, as the editor holds an open one
    rescued = original;
    rescued[RecordOffset(12) + 41] = 77;
    rescued.replace(RecordOffset(3), 20, std::string("Open") + std::string(16, '\0'));
  }
  std::uint32_t PermissionsOf(const std::string& path) {
    FileStatus status;
    EXPECT_EQ(disk.Status(path, true, status), 0);
    return status.permissions;
  }
};

/// A history with a step done since loading: its changes are unsaved.
UnitHistory Unsaved() {
  UnitHistory history;
  RecordChange(history, 12, RawRecord{}, RawRecord{1});
  return history;
}

TEST(Rescue, IsANewFileBesideWithTheHeldUnitsAndTheFileLeftAlone) {
  RescueFixture f(0600);
  const RescueResult first = WriteRescue(f.disk, f.table, f.loaded, kFile, kPlaces);
  ASSERT_TRUE(first.written.Ok()) << first.written.failure;
  EXPECT_EQ(first.path, std::string(kFile) + ".unsaved");
  EXPECT_TRUE(f.disk.Bytes(first.path) == f.rescued);
  EXPECT_EQ(first.trailingLeftOut, 0);
  EXPECT_EQ(f.PermissionsOf(first.path), 0600u);  // never wider than the file
  EXPECT_TRUE(f.disk.Bytes(kFile) == f.original);

  // An existing copy is never overwritten, and a link planted at a name is not followed.
  f.disk.PutLink(std::string(kFile) + ".unsaved.1", "/etc/passwd");
  const RescueResult second = WriteRescue(f.disk, f.table, f.loaded, kFile, kPlaces);
  EXPECT_EQ(second.path, std::string(kFile) + ".unsaved.2");
  EXPECT_FALSE(f.disk.Has("/etc/passwd"));
  // The planted link is no rescue copy of ours, and is not reported as one; the newest comes first.
  EXPECT_EQ(ExistingRescues(f.disk, kFile, kPlaces),
            (std::vector<std::string>{std::string(kFile) + ".unsaved.2", std::string(kFile) + ".unsaved"}));
}

TEST(Rescue, ACopyWhoseFolderCannotBeSyncedIsWrittenAndSaysWhy) {
  for (const bool syncs : {true, false}) {
    RescueFixture f;
    FaultyFileSystem faulty(f.disk);
    faulty.failEvery = syncs ? "" : "SyncFolderOf";
    const RescueResult rescue = WriteRescue(faulty, f.table, f.loaded, kFile, kPlaces);
    ASSERT_TRUE(rescue.written.Ok()) << rescue.written.failure;
    EXPECT_TRUE(f.disk.Bytes(rescue.path) == f.rescued);
    EXPECT_EQ(rescue.folderSynced.failure, syncs ? "" : rescue.path + ": " + SystemReason(ENOSPC));
  }
}

TEST(Rescue, CopiesOfAFileThatCannotBeExaminedAreFoundByNameAlone) {
  RescueFixture f;
  const RescueResult rescue = WriteRescue(f.disk, f.table, f.loaded, kFile, kPlaces);
  ASSERT_TRUE(rescue.written.Ok()) << rescue.written.failure;
  ASSERT_EQ(f.disk.Remove(kFile), 0);
  // Without an identity there is no folder of its own to look in: a zero one is not taken for it.
  const RescueFolder zero = IdentityFolder(kFile, 0, 0, kPlaces, ".unsaved");
  f.disk.Put(zero.names.front(), f.rescued, 0600);
  if (!zero.recordNames.empty()) f.disk.Put(zero.recordNames.front(), zero.record, 0600);
  EXPECT_EQ(ExistingRescues(f.disk, kFile, kPlaces), std::vector<std::string>{rescue.path});
}

TEST(Rescue, CopiesTheBytesAfterTheLastRecordToTheirWholeLength) {
  // Runs of zeros are left as holes, so a tail that ends in them still needs the copy's length set.
  constexpr struct {
    const char* what;
    std::size_t zerosBefore = 0;
    const char* text = "";
    std::size_t zerosAfter = 0;
  } kTails[] = {
      {.what = "zeros, then text", .zerosBefore = 70000, .text = "end"},
      {.what = "text, then zeros", .text = "tail", .zerosAfter = 70000},
      {.what = "zeros only", .zerosAfter = 200000},
  };
  for (const auto& tail : kTails) {
    RescueFixture f(0640, std::string(tail.zerosBefore, '\0') + tail.text + std::string(tail.zerosAfter, '\0'));
    const RescueResult rescue = WriteRescue(f.disk, f.table, f.loaded, kFile, kPlaces);
    ASSERT_TRUE(rescue.written.Ok()) << tail.what << ": " << rescue.written.failure;
    EXPECT_EQ(f.disk.Bytes(rescue.path).size(), f.rescued.size()) << tail.what;
    EXPECT_TRUE(f.disk.Bytes(rescue.path) == f.rescued) << tail.what;
    EXPECT_EQ(rescue.trailingLeftOut, 0) << tail.what;
  }
}

TEST(Rescue, NeedsNothingFromAFileThatWasDeletedOrReplaced) {
  RescueFixture deleted;
  EXPECT_EQ(deleted.disk.Remove(kFile), 0);
  RescueFixture replaced;
  replaced.disk.Put(kFile, "some other text entirely");
  for (RescueFixture* f : {&deleted, &replaced}) {
    const RescueResult rescue = WriteRescue(f->disk, f->table, f->loaded, kFile, kPlaces);
    ASSERT_TRUE(rescue.written.Ok());
    // Count word, record 0 and records from memory; only the bytes after the last record are left out.
    EXPECT_TRUE(f->disk.Bytes(rescue.path) == f->rescued.substr(0, RecordOffset(13)));
    EXPECT_EQ(rescue.trailingLeftOut, 70003);
  }
}

TEST(Rescue, FallsBackToTheStateFolderThenTheTemporaryOneAndLeavesNoPartialCopy) {
  if (std::filesystem::path::preferred_separator != '/') {
    GTEST_SKIP() << "the cases spell POSIX paths; file_system_windows_test.cpp has the Windows forms";
  }
  struct Case {
    const char* what;
    RescuePlaces places;
    std::string refused;  // a prefix where nothing can be created
    int failCall;         // a call that fails with ENOSPC, or -1
    std::string expected;
  };
  const Case cases[] = {
      {"folder read-only", kPlaces, "/games/", -1, "/home/ann/.local/state/kestedit/%games%UNITS.EQP.unsaved"},
      {"XDG_STATE_HOME set", {.stateHome = "/state", .home = "/home/ann", .temporary = "/tmp"}, "/games/", -1,
       "/state/kestedit/%games%UNITS.EQP.unsaved"},
      {"state refused too", kPlaces, "/", -1, ""},
      {"no home", {.stateHome = "", .home = "", .temporary = "/var/tmp"}, "/games/", -1,
       "/var/tmp/%games%UNITS.EQP.unsaved"},
      // The copy's first write fails: a folder where the copy could not be written is passed over for the next.
      {"disk full for the first copy", kPlaces, "", 0, "/home/ann/.local/state/kestedit/%games%UNITS.EQP.unsaved"},
  };
  for (const Case& c : cases) {
    RescueFixture f;
    f.disk.PutFolder("/var/tmp", 01777, 0);
    FaultyFileSystem faulty(f.disk);
    faulty.refusedPrefix = c.refused;
    if (c.failCall >= 0) {
      // Found on a run that fails nothing: the first write of all.
      FaultyFileSystem counting(f.disk);
      ASSERT_TRUE(WriteRescue(counting, f.table, f.loaded, kFile, c.places).written.Ok());
      for (const std::string& name : f.disk.Names()) {
        if (name != kFile) { EXPECT_EQ(f.disk.Remove(name), 0); }
      }
      faulty.failCall = static_cast<int>(std::find(counting.log.begin(), counting.log.end(), "WriteAt") -
                                         counting.log.begin());
    }
    const RescueResult rescue = WriteRescue(faulty, f.table, f.loaded, kFile, c.places);
    EXPECT_EQ(rescue.written.Ok(), !c.expected.empty()) << c.what;
    EXPECT_EQ(rescue.path, c.expected) << c.what;
    // Only the file, the copy and its provenance are there: a copy that failed half-way was removed.
    std::vector<std::string> names = {kFile};
    if (!c.expected.empty()) names.insert(names.end(), {c.expected, c.expected + ".origin"});
    std::sort(names.begin(), names.end());
    EXPECT_EQ(f.disk.Names(), names) << c.what;
    if (c.expected.empty()) {
      EXPECT_EQ(rescue.written.failure, std::string(kFile) + ": no rescue copy could be written (Permission denied)");
    }
  }
}

TEST(Rescue, AfterACrashWritesTheHeldUnitsWithoutTheTrailingBytes) {
  RescueFixture f;
  UnitHistory history;
  const CrashRescue crash = PrepareCrashRescue(f.disk, f.table, f.loaded, history, kFile, kPlaces);
  EXPECT_EQ(WriteRescueAfterCrash(crash), nullptr);  // nothing unsaved, nothing written
  EXPECT_EQ(f.disk.Names(), std::vector<std::string>{kFile});
  history = Unsaved();
  f.disk.Put(std::string(kFile) + ".unsaved", "earlier");
  const char* note = WriteRescueAfterCrash(crash);
  ASSERT_NE(note, nullptr);
  EXPECT_STREQ(note, "kestedit: unsaved changes were written to /games/UNITS.EQP.unsaved.1\n");
  EXPECT_TRUE(f.disk.Bytes(std::string(kFile) + ".unsaved.1") == f.rescued.substr(0, RecordOffset(13)));
  EXPECT_EQ(f.disk.Bytes(std::string(kFile) + ".unsaved"), "earlier");
}

TEST(Rescue, StateFolderNamesNeverCollide) {
  if (std::filesystem::path::preferred_separator != '/') GTEST_SKIP() << "the cases spell POSIX paths";
  struct Case {
    const char* path;
    const char* spelled;
  };
  static constexpr Case kCases[] = {
      {.path = "/games/UNITS.EQP", .spelled = "%games%UNITS.EQP"},
      {.path = "/a%b/U.EQP", .spelled = "%a#%b%U.EQP"},
      {.path = "/a/b%U.EQP", .spelled = "%a%b#%U.EQP"},
      {.path = "/a/%", .spelled = "%a%#%"},
      {.path = "/a%/", .spelled = "%a#%%"},
      {.path = "/a#/b", .spelled = "%a##%b"},
      {.path = "/a/#b", .spelled = "%a%##b"},
  };
  std::set<std::string> seen;
  for (const Case& c : kCases) {
    EXPECT_EQ(PathAsFileName(c.path), c.spelled) << c.path;
    EXPECT_TRUE(seen.insert(PathAsFileName(c.path)).second) << c.path << " shares its name";
  }
}

TEST(Rescue, NamesTooLongForTheFolderTakeAShortNameThatRecordsThePath) {
  // A name as long as the system allows, in a folder that takes copies and in one that does not.
  const std::string longName = "/games/" + std::string(251, 'L') + ".EQP";
  struct Case {
    const char* what;
    std::string refused;
    std::string folder;  // where the copy goes
  };
  const Case cases[] = {
      {.what = "beside the file", .refused = "", .folder = "/games/"},
      {.what = "in the state folder", .refused = "/games/", .folder = "/home/ann/.local/state/kestedit/"},
  };
  for (const Case& c : cases) {
    RescueFixture f;
    f.disk.Put(longName, f.disk.Bytes(kFile));
    LoadedFile loaded;
    UnitTable table = CreateUnitTable(13);
    ASSERT_EQ(LoadUnits(f.disk, table, longName, loaded).failure, "");
    UnitAt(table, 12).Stats.Cost = 77;
    UnitAt(table, 3).Name = "Open";
    FaultyFileSystem faulty(f.disk);
    faulty.refusedPrefix = c.refused;
    const RescueResult rescue = WriteRescue(faulty, table, loaded, longName, kPlaces);
    ASSERT_TRUE(rescue.written.Ok()) << c.what << ": " << rescue.written.failure;
    EXPECT_TRUE(rescue.path.starts_with(c.folder)) << rescue.path;
    EXPECT_LE(LastPartOf(rescue.path).size(), 255u) << c.what;
    EXPECT_TRUE(IsShortCopyName(rescue.path)) << rescue.path;
    EXPECT_EQ(f.disk.Bytes(rescue.path + ".path"), WholePath(longName)) << c.what;
    EXPECT_TRUE(f.disk.Bytes(rescue.path) == f.rescued) << c.what;
    EXPECT_EQ(ExistingRescues(f.disk, longName, kPlaces), std::vector<std::string>{rescue.path}) << c.what;
    // A record naming another path is another file's copy: not offered, and the next name is taken.
    f.disk.Put(rescue.path + ".path", "/games/OTHER.EQP");
    EXPECT_TRUE(ExistingRescues(f.disk, longName, kPlaces).empty()) << c.what;
    EXPECT_EQ(WriteRescue(faulty, table, loaded, longName, kPlaces).path, rescue.path + ".1") << c.what;
    // Only the file, the copies and their records stay: nothing written on the way.
    std::vector<std::string> names = {kFile, longName, rescue.path, rescue.path + ".1", rescue.path + ".1.origin",
                                      rescue.path + ".1.path", rescue.path + ".origin", rescue.path + ".path"};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(f.disk.Names(), names) << c.what;
  }
}

TEST(Rescue, AKillAtAnyCallLeavesAWholeCopyOrNoneOnOffer) {
  for (int call = 0;; ++call) {
    RescueFixture f;
    FaultyFileSystem faulty(f.disk);
    faulty.crashCall = call;
    bool finished = false;
    try {
      finished = WriteRescue(faulty, f.table, f.loaded, kFile, kPlaces).written.Ok();
    } catch (const SimulatedCrash&) {
    }
    EXPECT_TRUE(f.disk.Bytes(kFile) == f.original) << call;
    for (const std::string& copy : ExistingRescues(f.disk, kFile, kPlaces)) {
      EXPECT_TRUE(f.disk.Bytes(copy) == f.rescued) << "call " << call << ": " << copy << " is not whole";
    }
    if (finished) break;
  }
}

TEST(Rescue, CopiesOfOtherUsersAreNotOfferedAndCopiesKeepTheFilesGroup) {
  RescueFixture f(0640);
  // Another user's file planted at the first name is passed over and never offered.
  f.disk.PutOwnedBy(2000, std::string(kFile) + ".unsaved", "PLANTED");
  EXPECT_TRUE(ExistingRescues(f.disk, kFile, kPlaces).empty());
  // The folder gives new files its own group (setgid); the copy must take the file's.
  f.disk.SetGroupOf(kFile, 50);
  f.loaded.status.group = 50;
  const RescueResult rescue = WriteRescue(f.disk, f.table, f.loaded, kFile, kPlaces);
  ASSERT_EQ(rescue.path, std::string(kFile) + ".unsaved.1");
  FileStatus copy;
  ASSERT_EQ(f.disk.Status(rescue.path, false, copy), 0);
  EXPECT_EQ(copy.group, 50u);
  EXPECT_EQ(copy.permissions, 0640u);
  EXPECT_EQ(ExistingRescues(f.disk, kFile, kPlaces), std::vector<std::string>{rescue.path});
  EXPECT_EQ(f.disk.Bytes(std::string(kFile) + ".unsaved"), "PLANTED");
}

TEST(Rescue, AfterACrashGoesWhereASignalsRescueGoesWithItsPermissions) {
  if (std::filesystem::path::preferred_separator != '/') GTEST_SKIP() << "the cases spell POSIX paths";
  for (const bool crash : {false, true}) {
    RescueFixture f(0600);
    FaultyFileSystem faulty(f.disk);
    faulty.refusedPrefix = "/games/";  // a read-only folder
    const UnitHistory history = Unsaved();
    const CrashRescue prepared = PrepareCrashRescue(faulty, f.table, f.loaded, history, kFile, kPlaces);
    const std::string expected = "/home/ann/.local/state/kestedit/%games%UNITS.EQP.unsaved";
    if (crash) {
      const char* note = WriteRescueAfterCrash(prepared);
      ASSERT_NE(note, nullptr);
      EXPECT_EQ(std::string(note), "kestedit: unsaved changes were written to " + expected + "\n");
    } else {
      EXPECT_EQ(WriteRescue(faulty, f.table, f.loaded, kFile, kPlaces).path, expected);
    }
    EXPECT_EQ(f.PermissionsOf(expected), 0600u) << crash;
    EXPECT_EQ(f.disk.Names(), (std::vector<std::string>{kFile, expected, expected + ".origin"})) << crash;
    // The crash handler's provenance, built on the stack, is the very one a signal's rescue writes.
    EXPECT_TRUE(f.disk.Bytes(expected + ".origin") == RescueOrigin(f.table, f.loaded, kFile, f.disk.processId))
        << crash;
    EXPECT_EQ(f.PermissionsOf(expected + ".origin"), 0600u) << crash;
  }
}

}  // namespace
}  // namespace kest
