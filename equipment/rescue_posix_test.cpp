// Rescue copies on a real disk against other users: folders they made or share, and setgid folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "equipment/disk_file_system.h"
#include "equipment/rescue.h"
#include "equipment/safe_save.h"
#include "testing/memory_files.h"
#include "tools/demo_file.h"
#include "tools/demo_test_support.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

/// A user and group number no account here has: "another user" to a program run by root.
constexpr uid_t kOtherUser = 54321;
constexpr gid_t kOtherGroup = 54321;

struct DiskRescue {
  TempFolder folder;
  DiskFileSystem disk;
  std::string file = folder.File("UNITS.EQP");
  std::string original = MakeEquipmentFile({.unitCount = 6, .seed = 5});
  UnitTable table = CreateUnitTable(7);
  LoadedFile loaded;

  explicit DiskRescue(mode_t permissions) {
    WriteFileBytes(file, original);
    ::chmod(file.c_str(), permissions);
    EXPECT_EQ(LoadUnits(disk, table, file, loaded).failure, "");
    UnitAt(table, 2).Stats.Cost = 99;
  }
};

TEST(RescueOnDisk, FoldersOfOtherUsersAreNotUsedAndCopiesKeepTheFilesGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's folders and groups need root to arrange";
  struct Case {
    const char* what;
    bool stateByOther;     // the state folder was made first by another user
    bool stateShared;      // the state folder is writable by others
    bool setgidFolder;     // the file's folder gives new files another group
    const char* expected;  // where the copy goes: "state", "temporary"
  };
  static constexpr Case kCases[] = {
      {.what = "state folder of another user", .stateByOther = true, .stateShared = false, .setgidFolder = false,
       .expected = "temporary"},
      {.what = "state folder others can write", .stateByOther = false, .stateShared = true, .setgidFolder = false,
       .expected = "temporary"},
      // A folder its group can write to could have the copy swapped: it goes to the state folder instead.
      {.what = "setgid folder of another group", .stateByOther = false, .stateShared = false, .setgidFolder = true,
       .expected = "state"},
  };
  for (const Case& c : kCases) {
    DiskRescue r(0640);
    const std::string state = r.folder.File("state");
    const std::string temporary = r.folder.File("tmp");
    fs::create_directories(state + "/kestedit");
    fs::create_directories(temporary);
    if (c.stateByOther) {
      ASSERT_EQ(::chown((state + "/kestedit").c_str(), kOtherUser, kOtherGroup), 0);
    }
    if (c.stateShared) {
      ASSERT_EQ(::chmod((state + "/kestedit").c_str(), 0777), 0);
    }
    const std::string game = r.folder.File("game");
    fs::create_directories(game);
    const std::string file = game + "/UNITS.EQP";
    fs::rename(r.file, file);
    if (c.setgidFolder) {
      ASSERT_EQ(::chown(game.c_str(), 0, kOtherGroup), 0);
      ASSERT_EQ(::chmod(game.c_str(), 02775), 0);
    }
    // Root writes any folder: the file's folder refuses new files through the file layer instead.
    FaultyFileSystem files(r.disk);
    if (!c.setgidFolder) files.refusedPrefix = game + "/";
    // A planted copy of another user in the state folder is never offered.
    const RescuePlaces places = {.stateHome = state, .home = "", .temporary = temporary};
    const std::string planted = state + "/kestedit/" + PathAsFileName(file) + ".unsaved";
    WriteFileBytes(planted, "PLANTED");
    ASSERT_EQ(::chown(planted.c_str(), kOtherUser, kOtherGroup), 0);
    EXPECT_TRUE(ExistingRescues(r.disk, file, places).empty()) << c.what;

    const RescueResult rescue = WriteRescue(files, r.table, r.loaded, file, places);
    ASSERT_TRUE(rescue.written.Ok()) << c.what << ": " << rescue.written.failure;
    const std::string expected = std::string(c.expected) == "state" ? planted + ".1"
                                                                     : temporary + "/" + PathAsFileName(file) + ".unsaved";
    EXPECT_EQ(rescue.path, expected) << c.what;
    struct stat copy {};
    ASSERT_EQ(::stat(rescue.path.c_str(), &copy), 0);
    EXPECT_EQ(copy.st_gid, r.loaded.status.group) << c.what << ": the copy took the folder's group";
    // Outside a folder that is the file owner's alone, no one else may read it.
    EXPECT_EQ(copy.st_mode & 0777, 0600u) << c.what;
    EXPECT_EQ(ReadFileBytes(file), r.original) << c.what;
    EXPECT_EQ(ReadFileBytes(planted), "PLANTED") << c.what;
    EXPECT_EQ(ExistingRescues(r.disk, file, places), std::vector<std::string>{rescue.path}) << c.what;
  }
}

TEST(RescueOnDisk, ANameAsLongAsTheSystemAllowsIsSavedAndRescued) {
  struct Case {
    const char* what;
    bool readOnlyFolder;  // the copies cannot go beside the file
  };
  static constexpr Case kCases[] = {
      {.what = "a 255-byte name", .readOnlyFolder = false},
      {.what = "a 255-byte name in a read-only folder", .readOnlyFolder = true},
  };
  for (const Case& c : kCases) {
    DiskRescue r(0600);
    const std::string file = r.folder.File(std::string(251, 'N') + ".EQP");
    ASSERT_EQ(LastPartOf(file).size(), 255u);
    fs::rename(r.file, file);
    TempFolder elsewhere;  // the state and temporary folders, outside the file's
    const RescuePlaces places = {.stateHome = elsewhere.File("state"), .home = "", .temporary = elsewhere.File("tmp")};
    fs::create_directories(places.temporary);
    FaultyFileSystem files(r.disk);
    if (c.readOnlyFolder) files.refusedPrefix = FolderOf(file) + "/";
    // The save: its rollback copy takes a short name, and is gone afterwards.
    IgnoreResult(WriteUnitsInPlace(files, r.table, file, &r.loaded, places), "the bytes are what is checked");
    std::string saved = r.original;
    saved[RecordOffset(2) + 41] = 99;
    EXPECT_EQ(ReadFileBytes(file), saved) << c.what;
    // The rescue: a short name with the path recorded beside it, and found at the next start.
    ASSERT_EQ(ReadLoadedFile(r.disk, file, 7, r.loaded).failure, "") << c.what;
    UnitAt(r.table, 3).Stats.Cost = 98;
    const RescueResult rescue = WriteRescue(files, r.table, r.loaded, file, places);
    ASSERT_TRUE(rescue.written.Ok()) << c.what << ": " << rescue.written.failure;
    EXPECT_TRUE(IsShortCopyName(rescue.path)) << rescue.path;
    EXPECT_EQ(rescue.path.starts_with(places.stateHome), c.readOnlyFolder) << rescue.path;
    EXPECT_EQ(ReadFileBytes(rescue.path + ".path"), WholePath(file)) << c.what;
    std::string rescued = saved;
    rescued[RecordOffset(3) + 41] = 98;
    EXPECT_EQ(ReadFileBytes(rescue.path), rescued) << c.what;
    EXPECT_EQ(ExistingRescues(r.disk, file, places), std::vector<std::string>{rescue.path}) << c.what;
    // Nothing else is left: the file, the copy, its provenance and its record.
    std::vector<std::string> left;
    for (const TempFolder* folder : {&r.folder, &elsewhere}) {
      for (const auto& entry : fs::recursive_directory_iterator(folder->File(""))) {
        if (entry.is_regular_file()) left.push_back(entry.path().string());
      }
    }
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = {file, rescue.path, rescue.path + ".origin", rescue.path + ".path"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected) << c.what;
  }
}

}  // namespace
}  // namespace kest
