#include "equipment/rescue.h"

#include <gtest/gtest.h>

#include <filesystem>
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
    LoadUnits(disk, table, kFile, loaded);
    UnitAt(table, 12).Stats.Cost = 77;
    UnitAt(table, 3).Name = "Open";  // a name without its NULs, as the editor holds an open one
    rescued = original;
    rescued[RecordOffset(12) + 41] = 77;
    rescued.replace(RecordOffset(3), 20, std::string("Open") + std::string(16, '\0'));
  }
  std::uint32_t PermissionsOf(const std::string& path) {
    FileStatus status;
    disk.Status(path, true, status);
    return status.permissions;
  }
};

TEST(Rescue, IsANewFileBesideWithTheHeldUnitsAndTheFileLeftAlone) {
  RescueFixture f(0600);
  const RescueResult first = WriteRescue(f.disk, f.table, f.loaded, kFile, kPlaces);
  ASSERT_TRUE(first.written) << first.problem;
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
  // The planted link is no rescue copy of ours, and is not reported as one.
  EXPECT_EQ(ExistingRescues(f.disk, kFile, kPlaces),
            (std::vector<std::string>{std::string(kFile) + ".unsaved", std::string(kFile) + ".unsaved.2"}));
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
    ASSERT_TRUE(rescue.written) << tail.what << ": " << rescue.problem;
    EXPECT_EQ(f.disk.Bytes(rescue.path).size(), f.rescued.size()) << tail.what;
    EXPECT_TRUE(f.disk.Bytes(rescue.path) == f.rescued) << tail.what;
    EXPECT_EQ(rescue.trailingLeftOut, 0) << tail.what;
  }
}

TEST(Rescue, NeedsNothingFromAFileThatWasDeletedOrReplaced) {
  RescueFixture deleted;
  deleted.disk.Remove(kFile);
  RescueFixture replaced;
  replaced.disk.Put(kFile, "some other text entirely");
  for (RescueFixture* f : {&deleted, &replaced}) {
    const RescueResult rescue = WriteRescue(f->disk, f->table, f->loaded, kFile, kPlaces);
    ASSERT_TRUE(rescue.written);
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
      // Open and StatusOf of the file, Open of the copy, then its first write.
      {"disk full for the first copy", kPlaces, "", 3, "/games/UNITS.EQP.unsaved.1"},
  };
  for (const Case& c : cases) {
    RescueFixture f;
    FaultyFileSystem faulty(f.disk);
    faulty.refusedPrefix = c.refused;
    faulty.failCall = c.failCall;
    const RescueResult rescue = WriteRescue(faulty, f.table, f.loaded, kFile, c.places);
    EXPECT_EQ(rescue.written, !c.expected.empty()) << c.what;
    EXPECT_EQ(rescue.path, c.expected) << c.what;
    // Only the file and the copy are there: a copy that failed half-way was removed.
    std::vector<std::string> names = {kFile};
    if (!c.expected.empty()) names.push_back(c.expected);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(f.disk.Names(), names) << c.what;
    if (c.expected.empty()) {
      EXPECT_EQ(rescue.problem, "no rescue copy could be written (Permission denied)");
    }
  }
}

TEST(Rescue, AfterACrashWritesTheHeldUnitsWithoutTheTrailingBytes) {
  RescueFixture f;
  bool modified = false;
  const CrashRescue crash = PrepareCrashRescue(f.disk, f.table, f.loaded, modified, kFile, kPlaces);
  EXPECT_EQ(WriteRescueAfterCrash(crash), nullptr);  // nothing unsaved, nothing written
  EXPECT_EQ(f.disk.Names(), std::vector<std::string>{kFile});
  modified = true;
  f.disk.Put(std::string(kFile) + ".unsaved", "earlier");
  const char* note = WriteRescueAfterCrash(crash);
  ASSERT_NE(note, nullptr);
  EXPECT_STREQ(note, "kestedit: unsaved changes were written to /games/UNITS.EQP.unsaved.1\n");
  EXPECT_TRUE(f.disk.Bytes(std::string(kFile) + ".unsaved.1") == f.rescued.substr(0, RecordOffset(13)));
  EXPECT_EQ(f.disk.Bytes(std::string(kFile) + ".unsaved"), "earlier");
}

}  // namespace
}  // namespace kest
