// The file layer against what only Windows has: share modes, the read-only
// attribute, device names and UTF-16 file names.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "equipment/disk_file_system.h"
#include "equipment/equipment_file.h"
#include "equipment/file_names.h"
#include "equipment/rescue.h"
#include "equipment/safe_save.h"
#include "tools/demo_file.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

// Each test works in a new folder of its own under the temporary directory, with a random number
// in its name so that runs side by side do not meet. The saves and loads go through a real
// DiskFileSystem, so what is tested is how Windows itself answers.
class WindowsFileSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kest_windows_" + std::to_string(std::random_device()()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // With an error code, remove_all reports a file that will not go instead of throwing out of
    // the teardown.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::string Path(const std::string& name) const { return NameOf(folder_) + "\\" + name; }

  /// A loaded file of `units` units at `path`, with unit 2 changed in memory.
  UnitTable LoadedAndChanged(const std::string& path, int units) {
    WriteFileBytes(path, MakeEquipmentFile({.unitCount = units, .trailingBytes = "tail"}));
    const FileCheck check = CheckEquipmentFile(disk_, path);
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
    // returning a table cannot do.
    EXPECT_EQ(check.outcome, FileCheck::Outcome::Ok) << check.message;
    UnitTable table = CreateUnitTable(check.recordCount);
    LoadedFile loaded;
    EXPECT_EQ(LoadUnits(disk_, table, path, loaded).failure, "");
    UnitAt(table, 2).Stats.SoftAttack = 99;
    return table;
  }

  fs::path folder_;
  DiskFileSystem disk_;
};

std::wstring Wide(const std::string& utf8) { return PathOf(utf8).wstring(); }

TEST_F(WindowsFileSystemTest, SaveWritesInPlaceWhileAnotherProgramHoldsTheFileOpen) {
  const std::string path = Path("SHARED.EQP");
  UnitTable table = LoadedAndChanged(path, 5);
  // Read before the save: the change to unit 2 is still in memory alone, so these are the bytes as
  // loaded.
  const std::string before = ReadFileBytes(path);
  // The game or another editor reading and writing it, sharing as programs usually do.
  const HANDLE other = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  // The other handle does not share deletion, so Windows would refuse to replace or rename over
  // the file now; the save has to write into it.
  EXPECT_TRUE(WriteUnitsInPlace(disk_, table, path, nullptr).Ok());
  CloseHandle(other);
  std::string expected = before;
  // SoftAttack is byte 21 of a record, so 99 there in record 2 is the one difference allowed.
  expected[RecordOffset(2) + 21] = 99;
  EXPECT_EQ(ReadFileBytes(path), expected) << "in place: the count word, record 0 and the tail as they were";
}

/// True when `path` opens for writing although it should not.
bool WritableAnyway(const std::string& path) {
  // OPEN_EXISTING creates and truncates nothing, so the probe leaves the file's bytes alone; a
  // missing file also gives false.
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

TEST_F(WindowsFileSystemTest, FailedSavesKeepTheFile) {
  struct Case {
    const char* what;
    DWORD attributes;  // set on the file before saving
    DWORD share;       // of a handle held open during the save; 0: none held
  };
  // The first case makes opening for writing fail with access denied, the second with a sharing
  // violation; the file layer turns these into EACCES and EBUSY.
  const Case cases[] = {
      {"read-only attribute", FILE_ATTRIBUTE_READONLY, 0},
      {"held open without sharing writes", FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ},
  };
  for (const Case& c : cases) {
    const std::string path = Path("LOCKED.EQP");
    UnitTable table = LoadedAndChanged(path, 3);
    const std::string before = ReadFileBytes(path);
    // Set after the file is written and loaded, since the attribute would stop the helper from
    // writing it.
    SetFileAttributesW(Wide(path).c_str(), c.attributes);
    if (c.attributes == FILE_ATTRIBUTE_READONLY && WritableAnyway(path)) {
      // Wine run by root keeps the attribute without enforcing it; Windows enforces it.
      SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
      fs::remove(PathOf(path));
      continue;
    }
    HANDLE other = INVALID_HANDLE_VALUE;
    if (c.share != 0) {
      other = CreateFileW(Wide(path).c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          nullptr);
      ASSERT_NE(other, INVALID_HANDLE_VALUE) << c.what;
    }
    const std::string message = WriteUnitsInPlace(disk_, table, path, nullptr).result.failure;
    // rfind from position 0 can match at the start alone, so this tests that the message begins
    // with the path.
    EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << c.what << ": " << message;
    EXPECT_GT(message.size(), path.size() + 2) << c.what << ": the system's reason follows";
    // The handle and the attribute must both go before the file is removed below: either one would
    // make Windows refuse the deletion.
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadFileBytes(path), before) << c.what;
    // The one entry is LOCKED.EQP itself, as each case removes its file before the next begins.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1)
        << c.what << ": no rollback or temporary copy left beside the file";
    fs::remove(PathOf(path));
  }
}

TEST_F(WindowsFileSystemTest, CheckTellsFoldersAndDevicesFromFiles) {
  EXPECT_EQ(CheckEquipmentFile(disk_, NameOf(folder_)).message, NameOf(folder_) + ": Is a directory");
  // The NUL device opens like a file, but its handle is not of the disk type, so StatusOfHandle
  // reports FileType::Other.
  const FileCheck device = CheckEquipmentFile(disk_, "NUL");  // never a file, in any folder
  EXPECT_EQ(device.outcome, FileCheck::Outcome::Refused);
  EXPECT_EQ(device.message, "NUL: not a regular file");
}

TEST_F(WindowsFileSystemTest, NamesOutsideAsciiOpenLoadSaveAndRescue) {
  // The literal is split before the 1 because a hex escape takes every hex digit that follows:
  // "\x961" would be read as one escape.
  const std::string path = Path("L\xc3\xa9gion \xe2\x84\x96" "1.EQP");  // "Légion №1.EQP" in UTF-8
  UnitTable table = LoadedAndChanged(path, 4);
  EXPECT_TRUE(WriteUnitsInPlace(disk_, table, path, nullptr).Ok());
  EXPECT_TRUE(fs::exists(folder_ / L"L\u00e9gion \u21161.EQP")) << "one file, named in UTF-16 as typed in UTF-8";

  LoadedFile loaded;
  // Loaded again after the save, so that unit 2's change is part of the file and unit 3 alone
  // differs in the rescue.
  ASSERT_EQ(LoadUnits(disk_, table, path, loaded).failure, "");
  UnitAt(table, 3).Stats.Range = 7;
  const RescueResult rescue = WriteRescue(disk_, table, loaded, path, {});
  ASSERT_TRUE(rescue.written.Ok()) << rescue.written.failure;
  EXPECT_EQ(rescue.path, path + ".unsaved");
  std::string expected = ReadFileBytes(path);
  // Range is byte 32 of a record; the rest of the rescue must equal the saved file, unit 2's 99
  // included.
  expected[RecordOffset(3) + 32] = 7;
  EXPECT_EQ(ReadFileBytes(rescue.path), expected);
}

TEST(WindowsRescueNames, DrivesAndBackslashesBecomeOneNameInTheUsersLocalFolder) {
  // The colon and each separator become one percent sign, so "C:\" turns into "C%%", and both
  // kinds of slash give the same name.
  EXPECT_EQ(PathAsFileName("C:\\games\\UNITS.EQP"), "C%%games%UNITS.EQP");
  EXPECT_EQ(PathAsFileName("C:/games/UNITS.EQP"), "C%%games%UNITS.EQP");
  EXPECT_EQ(StateFolder({.stateHome = "C:\\Users\\ann\\AppData\\Local", .home = "C:\\Users\\ann"}),
            "C:\\Users\\ann\\AppData\\Local/kestedit");
  EXPECT_EQ(FolderOf("C:\\games\\UNITS.EQP"), "C:\\games");
  // The separator at index 2 stays, because "C:" without it means the drive's current folder, not
  // its root.
  EXPECT_EQ(FolderOf("C:\\UNITS.EQP"), "C:\\");
  EXPECT_EQ(FolderOf("games/UNITS.EQP"), "games");
  EXPECT_EQ(FolderOf("UNITS.EQP"), ".");
  EXPECT_EQ(LastPartOf("C:\\games\\UNITS.EQP"), "UNITS.EQP");
  EXPECT_EQ(LastPartOf("C:/games/UNITS.EQP"), "UNITS.EQP");
  // With no separator, the two characters of the drive are cut off instead.
  EXPECT_EQ(LastPartOf("C:UNITS.EQP"), "UNITS.EQP");
  EXPECT_EQ(LastPartOf("games\\"), "");
  EXPECT_EQ(LastPartOf("UNITS.EQP"), "UNITS.EQP");
  const std::vector<std::string> names = RescueNames("C:\\games\\UNITS.EQP", {.stateHome = "C:\\Local", .temporary = "C:\\Temp"});
  EXPECT_EQ(names.front(), "C:\\games\\UNITS.EQP.unsaved");
  // The name beside the file must come first; for the state and temporary folders it is enough
  // that their names are in the list.
  EXPECT_NE(std::find(names.begin(), names.end(), "C:\\Local/kestedit/C%%games%UNITS.EQP.unsaved"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "C:\\Temp/C%%games%UNITS.EQP.unsaved"), names.end());
}

}  // namespace
}  // namespace kest
