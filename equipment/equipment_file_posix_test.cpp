// The file layer against what only POSIX systems have: devices, FIFOs, sparse files, symlinks and folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "equipment/disk_file_system.h"
#include "equipment/equipment_file.h"
#include "equipment/rescue.h"
#include "equipment/safe_save.h"
#include "tools/demo_file.h"
#include "tools/demo_test_support.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary folder on the real disk. Path only builds a name in it and
// creates nothing; Load goes through the shared helper for files that are expected to be good.
class EquipmentFilePosixTest : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_.File(name); }
  static UnitTable Load(const std::string& path) { return CheckedAndLoaded(path); }

  TempFolder folder_;
};

TEST_F(EquipmentFilePosixTest, WholeFilesWithNamesAtTheSystemsLimitAreCreatedAndReplaced) {
  // 255 characters: no suffix fits after it, so the new file is written under a short name first.
  const std::string path = Path(std::string(251, 'N') + ".EQP");
  DiskFileSystem disk;
  // The order matters: the second call needs the file that the first one created, and both must
  // cope with a name that leaves no room for a suffix.
  ASSERT_TRUE(CreateFileWhole(disk, path, "created", 0644).result.Ok());
  EXPECT_EQ(ReadFileBytes(path), "created");
  ASSERT_TRUE(ReplaceFileWhole(disk, path, "replaced").Ok());
  EXPECT_EQ(ReadFileBytes(path), "replaced");
  // A default-constructed iterator is the end, so the distance counts the folder's entries; a
  // leftover temporary file would make it 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), {}), 1) << "only the file is left";
}

TEST_F(EquipmentFilePosixTest, SaveReportsAWriteFailure) {
  const std::string path = Path("FULL.EQP");
  WriteFileBytes(path, MakeEquipmentFile({.unitCount = 2}));
  // Loaded while the path is still a regular file, because the save needs a valid table before the
  // name is turned into a link to a device.
  UnitTable table = Load(path);
  // create_symlink fails on a name that exists, so the file has to go first.
  fs::remove(path);
  fs::create_symlink("/dev/full", path);
  DiskFileSystem disk;
  // A device is refused before anything is written; a full disk is tested with the file layer's faults.
  EXPECT_EQ(WriteUnitsInPlace(disk, table, path, nullptr).result.failure, path + ": not a regular file");
}

TEST_F(EquipmentFilePosixTest, ARescueOfAHugeSparseFileCopiesItsTailAsHoles) {
  const std::string path = Path("HUGE.EQP");
  // 421 records with record 0, so 2 + 421 * 50 = 21052 bytes come before the hole.
  const std::string bytes = MakeEquipmentFile({.unitCount = 420, .seed = 3});
  WriteFileBytes(path, bytes);
  constexpr std::int64_t kTail = std::int64_t{8} << 30;  // 8 GiB of hole, then one byte
  // Growing a file with truncate writes no data; the added range reads as zeros and takes no
  // blocks where the file system supports holes.
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(bytes.size() + kTail)), 0);
  {
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    // The end is now behind the hole, so the byte lands at offset 21052 + 8 GiB and the tail is
    // one byte longer than kTail.
    std::fseek(file, 0, SEEK_END);
    std::fputc('!', file);
    std::fclose(file);
  }
  struct stat original {};
  ASSERT_EQ(::stat(path.c_str(), &original), 0);
  // st_blocks counts units of 512 bytes. With more than 4 GiB allocated the hole was filled in,
  // and the limit on the copy's blocks below would mean nothing.
  if (original.st_blocks * 512 > kTail / 2) GTEST_SKIP() << "this file system keeps no holes";

  DiskFileSystem disk;
  UnitTable table = CreateUnitTable(421);
  LoadedFile loaded;
  ASSERT_EQ(LoadUnits(disk, table, path, loaded).failure, "");
  // An edit that exists in memory and not in the file, so that the rescued copy can be told from a
  // plain copy of the original.
  UnitAt(table, 9).Stats.Range = 1;
  const RescueResult rescue = WriteRescue(disk, table, loaded, path, {.temporary = folder_.Path().string()});
  ASSERT_TRUE(rescue.written.Ok()) << rescue.written.failure;
  EXPECT_EQ(rescue.trailingLeftOut, 0);
  struct stat copy {};
  ASSERT_EQ(::stat(rescue.path.c_str(), &copy), 0);
  EXPECT_EQ(copy.st_size, original.st_size);
  // Allows 1 MiB for the records, the last byte and the file system's own rounding, far below the
  // 8 GiB that a written-out hole would take.
  EXPECT_LT(copy.st_blocks * 512, std::int64_t{1} << 20) << "the hole was written out";
  std::FILE* file = std::fopen(rescue.path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::string head(bytes.size(), '\0');
  EXPECT_EQ(std::fread(head.data(), 1, head.size(), file), head.size());
  // The last byte shows that the data behind the hole was copied too, and to the right place.
  std::fseek(file, -1, SEEK_END);
  EXPECT_EQ(std::fgetc(file), '!');
  std::fclose(file);
  // Range is byte 32 of a record, so unit 9 has it at 2 + 9 * 50 + 32 = 484.
  EXPECT_EQ(static_cast<int>(head[RecordOffset(9) + 32]), 1);
}

TEST_F(EquipmentFilePosixTest, CheckRefusesAFifoWithoutWaitingForAWriter) {
  const std::string fifo = Path("PIPE.EQP");
  // Nobody opens the other end. A plain blocking open for reading would wait for a writer, so a
  // mistake here shows as a test that hangs, not as a failed expectation.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  DiskFileSystem disk;
  const FileCheck pipe = CheckEquipmentFile(disk, fifo);
  EXPECT_EQ(pipe.outcome, FileCheck::Outcome::Refused);
  EXPECT_EQ(pipe.message, fifo + ": not a regular file");
}

TEST_F(EquipmentFilePosixTest, FoldersListAndLinksReadAsTheyOpen) {
  DiskFileSystem disk;
  WriteFileBytes(Path("A.EQP"), "a");
  fs::create_directory(Path("sub"));
  fs::create_symlink("A.EQP", Path("near"));
  fs::create_symlink("/dev/null", Path("far"));
  std::vector<std::string> names;
  ASSERT_EQ(disk.ListFolder(folder_.Path().string(), names), 0);
  // Folders are listed in no fixed order, so the names are sorted before they are compared. The
  // list holds links and subfolders as well, but not "." and "..".
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.EQP", "far", "near", "sub"}));
  EXPECT_EQ(disk.ListFolder(Path("A.EQP"), names), ENOTDIR);
  EXPECT_EQ(disk.ListFolder(Path("none"), names), ENOENT);

  std::string target;
  ASSERT_EQ(disk.ReadLink(Path("near"), target), 0);
  EXPECT_EQ(target, Path("A.EQP")) << "a relative target is joined to the link's folder";
  // An absolute target is returned as it stands, with no folder put before it.
  ASSERT_EQ(disk.ReadLink(Path("far"), target), 0);
  EXPECT_EQ(target, "/dev/null");
  // The file exists but is not a link, which is a different error from a missing name.
  EXPECT_EQ(disk.ReadLink(Path("A.EQP"), target), EINVAL);

  // A backslash is a letter in a POSIX name, not a separator.
  for (const auto& [path, last] : {std::pair{"/games/UNITS.EQP", "UNITS.EQP"}, {"UNITS.EQP", "UNITS.EQP"},
                                   {"games/", ""}, {"/", ""}, {"a\\b", "a\\b"}}) {
    // The part after the last slash, so a path that ends in a slash has an empty last part.
    EXPECT_EQ(LastPartOf(path), last) << path;
  }
}

}  // namespace
}  // namespace kest
