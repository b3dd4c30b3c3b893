/*
 * Runs CheckDisk on an in-memory file that was loaded and then altered, and compares the outcome,
 * the number of differing units and the reason it gives. Each table row carries its alteration as
 * a function; the loop builds a fresh disk, loads the units, applies the alteration and then asks
 * CheckDisk. The load must come first, because `loaded` is what the disk is compared with. Edit
 * and CutShort work through an open handle, so the file keeps its identity, while rows that Put or
 * Remove kFile change what the name stands for.
 */
#include "equipment/disk_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "equipment/safe_save.h"
#include "tools/demo_file.h"
#include "testing/memory_files.h"

namespace kest {
namespace {

constexpr const char* kFile = "/games/UNITS.EQP";

struct DiskCase {
  const char* what;
  std::function<void(MemoryFileSystem&, const std::string&)> change;  // given the loaded bytes
  DiskChange expected;
  int differingUnits;
  // Empty for None, UnitsChanged and Deleted; the Replaced and Unusable rows expect the exact
  // text.
  std::string reason;
};

/// Overwrites part of the file in place, as another program editing it would (same inode).
void Edit(MemoryFileSystem& disk, std::int64_t offset, const std::string& bytes) {
  int handle = -1;
  // A failed ASSERT leaves this helper but not the calling test, which then goes on with the file
  // unedited.
  ASSERT_EQ(disk.Open(kFile, OpenMode::ReadWrite, 0, handle), 0);
  ASSERT_EQ(disk.WriteAt(handle, bytes.data(), bytes.size(), offset), 0);
  EXPECT_EQ(disk.Close(handle), 0);
}

/// Cuts the file to `size` bytes in place, as another program truncating it would.
void CutShort(MemoryFileSystem& disk, std::int64_t size) {
  int handle = -1;
  ASSERT_EQ(disk.Open(kFile, OpenMode::ReadWrite, 0, handle), 0);
  EXPECT_EQ(disk.SetLength(handle, size), 0);
  EXPECT_EQ(disk.Close(handle), 0);
}

/// A save of units 1 and 40 changed, cut short after unit 1 was written: its rollback copy stays beside the file.
void CutShortSave(MemoryFileSystem& disk) {
  UnitTable table = CreateUnitTable(41);
  LoadedFile loaded;
  ASSERT_EQ(LoadUnits(disk, table, kFile, loaded).failure, "");
  // The same value that the "two units changed" row writes, so the check of unit 1 in the loop
  // holds for both UnitsChanged rows.
  UnitAt(table, 1).Stats.SoftAttack = 1;
  UnitAt(table, 40).Name = "Torn";
  // Passes writes on to `disk` until the budget is spent. With 50-byte records it comes to 84 +
  // 4000 + 50 = 4134 bytes, so unit 40 is the write that no longer fits.
  FaultyFileSystem dying(disk);
  // The copy (a header of one run, as units 1 and 40 are close, and that run twice), then unit 1.
  dying.writeBudget = 84 + 2 * 40 * kRecordSize + kRecordSize;
  dying.crashOnBudget = true;
  EXPECT_THROW(IgnoreResult(WriteUnitsInPlace(dying, table, kFile, nullptr), "it throws"), SimulatedCrash);
}

TEST(CheckDisk, TellsWhatBecameOfTheFileSinceItWasLoaded) {
  const DiskCase cases[] = {
      {"untouched", [](MemoryFileSystem&, const std::string&) {}, DiskChange::None, 0, ""},
      {"rewritten with the same bytes", [](MemoryFileSystem& d, const std::string& b) { Edit(d, 0, b); },
       DiskChange::None, 0, ""},
      {"record 0 and the trailing bytes changed",
       [](MemoryFileSystem& d, const std::string& b) {
         // Byte 30 lies in record 0 (bytes 2 to 51) but behind its name field (bytes 2 to 21), so
         // the marker stays intact.
         Edit(d, 30, "x");
         Edit(d, static_cast<std::int64_t>(b.size()) - 1, "y");
       },
       DiskChange::None, 0, ""},
      {"two units changed",
       [](MemoryFileSystem& d, const std::string&) {
         Edit(d, RecordOffset(1) + 21, "\x01");
         // Eight letters and twelve NULs fill the 20-byte name field, so nothing of the old name
         // is left behind.
         Edit(d, RecordOffset(40), std::string("New name") + std::string(12, '\0'));
       },
       DiskChange::UnitsChanged, 2, ""},
      {"a save cut short, read as its copy puts it back",
       [](MemoryFileSystem& d, const std::string&) { CutShortSave(d); }, DiskChange::None, 0, ""},
      {"a save cut short beside a copy that is not provably its own",
       [](MemoryFileSystem& d, const std::string&) {
         CutShortSave(d);
         // Same bytes, but put there anew with mode 0666: the copy is no longer applied, so unit 1
         // from the cut save counts as a difference. The edit of unit 40 makes the second.
         d.Put(RollbackName(kFile), d.Bytes(RollbackName(kFile)), 0666);
         Edit(d, RecordOffset(40), std::string("New name") + std::string(12, '\0'));
       },
       DiskChange::UnitsChanged, 2, ""},
      {"deleted", [](MemoryFileSystem& d, const std::string&) { EXPECT_EQ(d.Remove(kFile), 0); }, DiskChange::Deleted, 0, ""},
      {"replaced by a copy", [](MemoryFileSystem& d, const std::string& b) { d.Put(kFile, b); },
       DiskChange::Replaced, 0, "another file has taken its name since it was loaded; saving would overwrite that file"},
      {"a link to nothing now",
       [](MemoryFileSystem& d, const std::string&) {
         EXPECT_EQ(d.Remove(kFile), 0);
         d.PutLink(kFile, "/elsewhere");
       },
       DiskChange::Unusable, 0, "it is a link to a file that no longer exists"},
      {"no longer marked", [](MemoryFileSystem& d, const std::string&) { Edit(d, 2, "reserved"); },
       DiskChange::Unusable, 0, "another program changed it, and it is no longer an equipment file"},
      {"another count", [](MemoryFileSystem& d, const std::string&) { Edit(d, 0, std::string("\x28\x00", 2)); },
       DiskChange::Unusable, 0, "another program changed it, and it now holds 39 units instead of 40"},
      {"cut short", [](MemoryFileSystem& d, const std::string&) { CutShort(d, 500); },
       DiskChange::Unusable, 0,
       "another program changed it: file is too short for its 41 records: expected at least 2052 bytes, found 500"},
      {"cut short while it is read, after its length was looked at",
       [](MemoryFileSystem& d, const std::string& b) {
         CutShort(d, 500);
         // The reported length is again the full 2056 bytes, so the length check passes and the
         // short read has to notice the cut.
         d.SetApparentSize(kFile, static_cast<std::int64_t>(b.size()));
       },
       DiskChange::Unusable, 0, "file ended after 500 bytes while reading its units"},
  };
  for (const DiskCase& c : cases) {
    MemoryFileSystem disk;
    // 40 units make a count word of 41, as record 0 counts too: 2 + 41 * 50 = 2052 bytes, then the
    // 4 of "tail". The "another count" row writes 0x28 = 40 records, hence 39 units.
    const std::string bytes = MakeEquipmentFile({.unitCount = 40, .seed = 2, .trailingBytes = "tail"});
    disk.Put(kFile, bytes);
    UnitTable table = CreateUnitTable(41);
    LoadedFile loaded;
    ASSERT_EQ(LoadUnits(disk, table, kFile, loaded).failure, "");
    c.change(disk, bytes);
    const DiskCheck check = CheckDisk(disk, kFile, loaded, {});
    EXPECT_EQ(check.change, c.expected) << c.what;
    EXPECT_EQ(check.differingUnits, c.differingUnits) << c.what;
    EXPECT_EQ(check.reason, c.reason) << c.what;
    if (check.change == DiskChange::UnitsChanged) {
      EXPECT_EQ(UnitAt(check.onDisk, 40).Name, std::string("New name") + std::string(12, '\0')) << c.what;
      EXPECT_EQ(UnitAt(check.onDisk, 1).Stats.SoftAttack, 1) << c.what;
      // A unit between the two changed ones must still equal what was loaded before the change.
      EXPECT_EQ(UnitAt(check.onDisk, 2).Stats, UnitAt(table, 2).Stats) << c.what;
    }
  }
}

}  // namespace
}  // namespace kest
