/*
 * Checks loading, checking and in-place saving of equipment files on the real disk, and failed
 * loads on an in-memory one. Most tests build a file's bytes, write them to a temporary folder,
 * load them into a table, save it and compare the bytes on disk with what they should be. Expected
 * positions follow from the layout: a 2-byte count word, then records of 50 bytes starting with
 * record 0, so record n begins at 2 + 50 * n. The last tests cover locks and link-refusing opens,
 * where the order in which handles lock and close is what is tested.
 */
#include "equipment/equipment_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "equipment/disk_file_system.h"
#include "equipment/rescue.h"
#include "equipment/safe_save.h"
#include "equipment/unit_tables.h"
#include "testing/memory_files.h"
#include "tools/demo_file.h"
#include "tools/demo_test_support.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

/// A scratch folder per test, removed afterwards.
class EquipmentFileTest : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_.File(name); }
  // For files that are expected to be good. Tests of refusals and failures call CheckEquipmentFile
  // or LoadUnits themselves, to see the message.
  static UnitTable Load(const std::string& path) { return CheckedAndLoaded(path); }

  TempFolder folder_;
  DiskFileSystem disk_;
};

TEST_F(EquipmentFileTest, LoadThenSaveLeavesTheFileByteForByte) {
  // One unit is the smallest file the check accepts, as it gives a count word of 2.
  for (const int units : {1, 30, 420, 437}) {
    const std::string path = Path("ROUND.EQP");
    // The five trailing bytes belong to no record; they show that a save leaves what follows the
    // last record alone.
    const std::string bytes = MakeEquipmentFile({.unitCount = units, .seed = 7, .trailingBytes = "tail\x01"});
    WriteFileBytes(path, bytes);
    UnitTable table = Load(path);
    IgnoreResult(WriteUnitsInPlace(disk_, table, path, nullptr), "the bytes are what is checked");
    EXPECT_EQ(ReadFileBytes(path), bytes) << units << " units";
    IgnoreResult(WriteUnitsInPlace(disk_, table, path, nullptr), "the bytes are what is checked");  // a second save writes the same bytes
    EXPECT_EQ(ReadFileBytes(path), bytes);
  }
}

TEST_F(EquipmentFileTest, ShortNamesKeepTheirNulsAndWideNumbersTheirBytes) {
  const std::string path = Path("NAMES.EQP");
  std::string bytes = MakeEquipmentFile({.unitCount = 3});
  // 2 + 2 * 50 = 102, the first byte of unit 2's name field.
  const std::size_t unit2 = RecordOffset(2);
  // The length is given because a string built from the bare literal would end at the first NUL
  // and shift every later byte of the file.
  bytes.replace(unit2, 20, std::string("Ace\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20));
  // Numbers are stored low byte first: 44 + 1 * 256 = 300 for the image, and 0 + 2 * 256 = 512 for
  // the animation in the next two bytes. Neither fits in one byte, so a lost high byte would show.
  bytes[unit2 + 42] = 44;
  bytes[unit2 + 43] = 1;
  bytes[unit2 + 44] = 0;
  bytes[unit2 + 45] = 2;
  WriteFileBytes(path, bytes);
  UnitTable table = Load(path);
  // The table keeps all 20 bytes of the name, NULs included; that is how a save can write the
  // field back unchanged.
  EXPECT_EQ(UnitAt(table, 2).Name, std::string("Ace\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20));
  EXPECT_EQ(UnitAt(table, 2).Stats.ImageNumber, 300);
  EXPECT_EQ(UnitAt(table, 2).Stats.AnimationNumber, 512);
  IgnoreResult(WriteUnitsInPlace(disk_, table, path, nullptr), "the bytes are what is checked");
  EXPECT_EQ(ReadFileBytes(path), bytes);
}

TEST_F(EquipmentFileTest, LoadingOverATableOfOtherUnitsLeavesNothingOfThem) {
  // A load splits each record into the unit already there: every part of it must come from the file.
  const std::string path = Path("OVER.EQP");
  const std::string bytes = MakeEquipmentFile({.unitCount = 6, .seed = 3, .trailingBytes = "tail"});
  WriteFileBytes(path, bytes);
  // Seven records are record 0 and the six units of the file.
  UnitTable table = CreateUnitTable(7);
  for (Unit& unit : table.Units) {
    RawRecord stale;
    stale.fill('\x7F');
    unit = SplitRecord(stale);
    // 28 characters against a field of 20, so a split that overwrote the old string without
    // setting its length would leave the end of it.
    unit.Name = "a name longer than the field";
  }
  LoadedFile loaded;
  ASSERT_EQ(LoadUnits(disk_, table, path, loaded).failure, "");
  // Compared with a load into a fresh table, so anything that survived from the stale units makes
  // the two differ.
  EXPECT_EQ(table.Units, Load(path).Units);
  EXPECT_EQ(RecordBytes(table), bytes.substr(RecordOffset(1), 6 * kRecordSize));
  EXPECT_EQ(loaded.head, bytes.substr(0, RecordOffset(1)));
  EXPECT_EQ(loaded.records, bytes.substr(RecordOffset(1), 6 * kRecordSize));
  // The size is 2 + 7 * 50 + 4 = 356 bytes; less a head of 52 and records of 300, that leaves the
  // 4 of "tail".
  EXPECT_EQ(loaded.TrailingBytes(), 4);
}

TEST(Loading, AFailureNamesTheFileAndLeavesTheUnitsAndWhatWasReadAsTheyWere) {
  constexpr const char* kFile = "/games/UNITS.EQP";
  const std::string bytes = MakeEquipmentFile({.unitCount = 5, .seed = 2});
  struct Case {
    const char* what;
    const char* failing;  // the call of the file layer that fails, or none
    int records;          // the records the units are read for: more than the file holds when it is cut
    std::string failure;
  };
  // The first three rows inject an error into one call. The last one fails nothing: five units
  // make 2 + 6 * 50 = 302 bytes, while reading 8 records asks for 402, so the read comes up short.
  const Case cases[] = {
      {"it cannot be opened", "Open", 6, SystemReason(EIO)},
      {"it says nothing of itself", "StatusOf", 6, SystemReason(EIO)},
      {"its records cannot be read", "ReadAt", 6, SystemReason(EIO)},
      {"it was cut after the check", nullptr, 8, "file ended after 302 bytes while reading its units"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem memory;
    memory.Put(kFile, bytes);
    FaultyFileSystem faulty(memory);
    faulty.error = EIO;
    // Without a named call, failCall keeps its default and the load runs into the short file by
    // itself.
    if (c.failing != nullptr) {
      // The call is found by a run that fails nothing, so the table names calls, not their order.
      FaultyFileSystem counting(memory);
      UnitTable table = CreateUnitTable(6);
      LoadedFile loaded;
      ASSERT_EQ(LoadUnits(counting, table, kFile, loaded).failure, "") << c.what;
      // The position in the log is the number of the call to fail. ReadLoadedFile opens, asks for
      // the status and then reads, so "ReadAt" is found after "Open" and "StatusOf".
      faulty.failCall = static_cast<int>(std::find(counting.log.begin(), counting.log.end(), c.failing) -
                                         counting.log.begin());
    }
    UnitTable table = CreateUnitTable(c.records);
    // A value set by hand, so that a table filled from the file despite the failure would differ
    // from `before`.
    UnitAt(table, 2).Stats.Cost = 77;
    const UnitTable before = table;
    // Recognisable contents that must survive. ReadLoadedFile collects into a local object and
    // moves it into `loaded` as its last step, and LoadUnits splits records only after that
    // succeeded.
    LoadedFile loaded{.head = "before", .records = "earlier"};
    const FileResult load = LoadUnits(faulty, table, kFile, loaded);
    EXPECT_EQ(load.failure, std::string(kFile) + ": " + c.failure) << c.what;
    EXPECT_EQ(table.Units, before.Units) << c.what;
    EXPECT_EQ(loaded.head + loaded.records, "beforeearlier") << c.what;
    EXPECT_EQ(memory.Bytes(kFile), bytes) << c.what << ": loading only reads";
  }
}

TEST_F(EquipmentFileTest, SaveWritesChangesInPlaceOnly) {
  const std::string path = Path("EDIT.EQP");
  const std::string bytes = MakeEquipmentFile({.unitCount = 5, .trailingBytes = std::string(7, '\xEE')});
  WriteFileBytes(path, bytes);
  UnitTable table = Load(path);
  UnitAt(table, 4).Stats.SoftAttack = 99;
  IgnoreResult(WriteUnitsInPlace(disk_, table, path, nullptr), "the bytes are what is checked");
  std::string expected = bytes;
  // SoftAttack is byte 21 of a record, so unit 4 has it at 202 + 21 = 223. Every other byte, the
  // seven trailing ones included, must stay as it was.
  expected[RecordOffset(4) + 21] = 99;
  EXPECT_EQ(ReadFileBytes(path), expected);
}

TEST_F(EquipmentFileTest, FailedSaveNamesTheFile) {
  const std::string path = Path("GONE.EQP");
  WriteFileBytes(path, MakeEquipmentFile({.unitCount = 2}));
  // The table has to be loaded while the file is still there; the two saves below then meet a
  // folder and a missing name.
  UnitTable table = Load(path);
  fs::remove(path);
  fs::create_directory(path);  // replaced by a folder after loading
  EXPECT_EQ(WriteUnitsInPlace(disk_, table, path, nullptr).result.failure, path + ": Is a directory");

  fs::remove(path);  // removed: a save must not create a new, headless file
  EXPECT_FALSE(WriteUnitsInPlace(disk_, table, path, nullptr).Ok());
  EXPECT_FALSE(fs::exists(path));
}

struct CheckCase {
  std::string name;
  std::string bytes;
  FileCheck::Outcome outcome;
  // Compared for refused files alone; a good file is judged by its record count instead.
  std::string message;  // after "PATH: "
};

TEST_F(EquipmentFileTest, CheckRefusesOddFiles) {
  using O = FileCheck::Outcome;
  // Two units and record 0: a count word of 3 and 152 bytes, from which the other cases are cut or
  // patched.
  const std::string good = MakeEquipmentFile({.unitCount = 2});
  auto withMarker = [&](std::string marker) {
    std::string bytes = good;
    // Padding to the full field keeps the file's length, so the marker is the one thing wrong. The
    // check strips NULs but not blanks, which is why "RESERVED" followed by blanks is refused.
    marker.resize(20, '\0');
    bytes.replace(2, 20, marker);
    return bytes;
  };
  // Leaves the marker valid, because the check looks at it before the count word. The word is read
  // as a signed 16-bit number, so 0xFFFF comes out as -1.
  auto withCount = [&](int count) {
    std::string bytes = good;
    bytes[0] = static_cast<char>(count & 0xFF);
    bytes[1] = static_cast<char>((count >> 8) & 0xFF);
    return bytes;
  };
  // The limits are tried one byte short: 21 bytes where count word and marker need 22, and 151
  // where 3 records need 152. The largest count, 32767, needs 2 + 32767 * 50 = 1638352 bytes,
  // which must not overflow.
  const CheckCase cases[] = {
      {"good", good, O::Ok, ""},
      {"empty", "", O::NotAnEquipmentFile, "too short to be an equipment file"},
      {"one byte", "\x03", O::NotAnEquipmentFile, "too short to be an equipment file"},
      {"short of the marker", good.substr(0, 21), O::NotAnEquipmentFile, "too short to be an equipment file"},
      {"lower case", withMarker("reserved"), O::NotAnEquipmentFile,
       "not an equipment file (its first record is not \"RESERVED\")"},
      {"blanks after", withMarker("RESERVED    "), O::NotAnEquipmentFile,
       "not an equipment file (its first record is not \"RESERVED\")"},
      {"other word", withMarker("RESERVE"), O::NotAnEquipmentFile,
       "not an equipment file (its first record is not \"RESERVED\")"},
      {"count 0", withCount(0), O::Refused, "the count word is 0, so the file holds no units"},
      {"count 1", withCount(1), O::Refused, "the count word is 1, so the file holds no units"},
      {"negative", withCount(0xFFFF), O::Refused, "the count word is -1, so the file holds no units"},
      {"truncated", good.substr(0, good.size() - 1), O::Refused,
       "file is too short for its 3 records: expected at least 152 bytes, found 151"},
      {"32767 short", withCount(32767), O::Refused,
       "file is too short for its 32767 records: expected at least 1638352 bytes, found 152"},
  };
  for (const CheckCase& c : cases) {
    const std::string path = Path("CHECK.EQP");
    WriteFileBytes(path, c.bytes);
    const FileCheck check = CheckEquipmentFile(disk_, path);
    EXPECT_EQ(check.outcome, c.outcome) << c.name;
    if (c.outcome != O::Ok) {
      EXPECT_EQ(check.message, path + ": " + c.message) << c.name;
    }
    if (c.outcome == O::Ok) {
      // The count word includes record 0, so two units give 3.
      EXPECT_EQ(check.recordCount, 3);
    }
    EXPECT_EQ(ReadFileBytes(path), c.bytes) << c.name << ": the check only reads";
  }
}

TEST_F(EquipmentFileTest, CheckOfMissingFileAndFolder) {
  const std::string missing = Path("NONE.EQP");
  // A name with nothing behind it counts as "no equipment file", the same outcome as an unmarked
  // file, and not as Refused.
  EXPECT_EQ(CheckEquipmentFile(disk_, missing).outcome, FileCheck::Outcome::NotAnEquipmentFile);
  EXPECT_EQ(CheckEquipmentFile(disk_, missing).message, missing + ": No such file or directory");
  EXPECT_FALSE(fs::exists(missing));

  const FileCheck folder = CheckEquipmentFile(disk_, folder_.Path().string());
  // Something does exist under this name, so the outcome is Refused; the check words a folder as
  // the system's own error and other odd types as "not a regular file".
  EXPECT_EQ(folder.outcome, FileCheck::Outcome::Refused);
  EXPECT_EQ(folder.message, folder_.Path().string() + ": Is a directory");
}

TEST_F(EquipmentFileTest, TheSaveLockIsSharedByReadersAndLeavesTheRecordsReachable) {
  const std::string path = Path("LOCKED.EQP");
  const std::string bytes = MakeEquipmentFile({.unitCount = 3});
  WriteFileBytes(path, bytes);
  // Each handle comes from an Open of its own. Locks belong to the open file and not to the
  // process, so handles within one test compete as separate programs would.
  FileHandle reader(disk_), otherReader(disk_), saver(disk_);
  ASSERT_EQ(disk_.Open(path, OpenMode::Read, 0, reader.handle), 0);
  ASSERT_EQ(disk_.Open(path, OpenMode::Read, 0, otherReader.handle), 0);
  ASSERT_EQ(disk_.Open(path, OpenMode::ReadWrite, 0, saver.handle), 0);
  // A wait of 0 milliseconds tries once and returns at once.
  EXPECT_EQ(disk_.WaitForLock(reader.handle, LockKind::Shared, 0), 0);
  EXPECT_EQ(disk_.WaitForLock(otherReader.handle, LockKind::Shared, 0), 0);
  EXPECT_EQ(disk_.WaitForLock(saver.handle, LockKind::Exclusive, 20), EWOULDBLOCK);  // waits, then says so
  // Closing gives up the lock. Both readers have to be gone before the saver can have the file
  // alone.
  EXPECT_EQ(reader.CloseNow(), 0);
  EXPECT_EQ(otherReader.CloseNow(), 0);
  ASSERT_EQ(disk_.WaitForLock(saver.handle, LockKind::Exclusive, 0), 0);
  // The lock keeps our programs apart, not anyone from the records: they are read and written past it.
  FileHandle another(disk_);
  ASSERT_EQ(disk_.Open(path, OpenMode::ReadWrite, 0, another.handle), 0);
  EXPECT_EQ(disk_.WaitForLock(another.handle, LockKind::Shared, 0), EWOULDBLOCK);
  std::string read(bytes.size(), '\0');
  std::size_t got = 0;
  EXPECT_EQ(disk_.ReadAt(another.handle, read.data(), read.size(), 0, got), 0);
  EXPECT_EQ(read, bytes);
  // Written while `saver` still holds the exclusive lock, through a handle whose own request for a
  // lock was just turned down.
  EXPECT_EQ(disk_.WriteAt(another.handle, "X", 1, RecordOffset(1)), 0);
  EXPECT_EQ(ReadFileBytes(path)[static_cast<std::size_t>(RecordOffset(1))], 'X');
}

// A rollback copy is examined under a shared lock taken without waiting: readers share it, and
// neither a save writing it (Lock) nor a repair (exclusive) gets it beside them.
TEST_F(EquipmentFileTest, ACopysLockIsSharedByReadersAndHeldAloneByASave) {
  const std::string path = Path("UNITS.EQP.rollback");
  WriteFileBytes(path, "copy");
  FileHandle saver(disk_), reader(disk_), otherReader(disk_), repair(disk_);
  // Opened for reading, yet the exclusive locks below are expected to work on these handles.
  for (FileHandle* handle : {&saver, &reader, &otherReader, &repair}) {
    ASSERT_EQ(disk_.Open(path, OpenMode::ReadNoLink, 0, handle->handle), 0);
  }
  ASSERT_EQ(disk_.Lock(saver.handle), 0);
  EXPECT_EQ(disk_.WaitForLock(reader.handle, LockKind::Shared, 0), EWOULDBLOCK);
  EXPECT_EQ(disk_.WaitForLock(repair.handle, LockKind::Exclusive, 0), EWOULDBLOCK);
  // Ends the exclusive lock, without which neither reader below could share the file.
  EXPECT_EQ(saver.CloseNow(), 0);
  EXPECT_EQ(disk_.WaitForLock(reader.handle, LockKind::Shared, 0), 0);
  EXPECT_EQ(disk_.WaitForLock(otherReader.handle, LockKind::Shared, 0), 0);
  // Two readers are enough to keep a repair out, although they do not keep out each other.
  EXPECT_EQ(disk_.WaitForLock(repair.handle, LockKind::Exclusive, 0), EWOULDBLOCK);
  FileHandle nextSaver(disk_);
  ASSERT_EQ(disk_.Open(path, OpenMode::ReadNoLink, 0, nextSaver.handle), 0);
  // Lock does not wait: it reports at once that readers hold the copy.
  EXPECT_EQ(disk_.Lock(nextSaver.handle), EWOULDBLOCK);
  EXPECT_EQ(reader.CloseNow(), 0);
  EXPECT_EQ(otherReader.CloseNow(), 0);
  // `nextSaver` is still open here, but its attempt failed and left it without a lock, so it does
  // not stand in the way.
  EXPECT_EQ(disk_.WaitForLock(repair.handle, LockKind::Exclusive, 0), 0);
}

TEST_F(EquipmentFileTest, ReadNoLinkRefusesALinkAndOpensAFile) {
  const std::string path = Path("TARGET.EQP");
  WriteFileBytes(path, "bytes");
  // Takes the error instead of an exception, since some systems do not let every user create
  // links. The part about the plain file can then still run.
  std::error_code failed;
  fs::create_symlink(path, Path("LINK.EQP"), failed);
  FileHandle file(disk_);
  EXPECT_EQ(disk_.Open(path, OpenMode::ReadNoLink, 0, file.handle), 0);
  FileStatus status;
  ASSERT_EQ(disk_.StatusOf(file.handle, status), 0);
  // Counts hard links, so the symlink made above does not add to it.
  EXPECT_EQ(status.links, 1u);
  EXPECT_EQ(status.owner, disk_.UserId());
  // Skipped this late so that opening a plain file, its link count and its owner are checked even
  // where links cannot be made.
  if (failed) GTEST_SKIP() << "symlinks cannot be made here: " << failed.message();
  FileHandle link(disk_);
  // The link's target exists, so the error comes from the link itself and not from a missing file.
  EXPECT_EQ(disk_.Open(Path("LINK.EQP"), OpenMode::ReadNoLink, 0, link.handle), ELOOP);
}

}  // namespace
}  // namespace kest
