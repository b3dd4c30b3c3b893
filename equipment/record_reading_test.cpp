/*
 * Checks ReadSomeUnits on in-memory files, mostly against what a whole load or the file check
 * gives for the same bytes. The cases cover which units come back, how little is read, refusals,
 * saves killed at each call in turn, and how long the lock is held. Wrapping the disk in a
 * FaultyFileSystem lets a test stop a save part-way or look at the order of calls.
 */
#include "equipment/record_reading.h"

#include <gtest/gtest.h>

#include "equipment/equipment_file.h"
#include "equipment/safe_save.h"
#include "testing/memory_files.h"
#include "tools/demo_file.h"

namespace kest {
namespace {

constexpr const char* kFile = "/games/UNITS.EQP";

/// The units `numbers` as a whole load reads them: a cut-short save's records as they will be put back.
std::vector<Unit> LoadedWhole(FileSystem& files, const std::vector<int>& numbers) {
  // Found before the load and applied after it by UsePutBack, so the file itself stays as the
  // cut-short save left it.
  const SaveRecovery recovery = FinishInterruptedSave(files, kFile, {}, RecoveryMode::ReadOnly);
  UnitTable table = CreateUnitTable(CheckEquipmentFile(files, kFile).recordCount);
  LoadedFile loaded;
  IgnoreResult(LoadUnits(files, table, kFile, loaded), "a load that fails leaves blank units, which the comparison shows");
  UsePutBack(recovery, table, loaded);
  std::vector<Unit> units;
  for (const int number : numbers) units.push_back(UnitAt(table, number));
  return units;
}

TEST(ReadSomeUnits, ReadsTheUnitsAskedEachOnceInFileOrderAndLeavesOutThoseTheFileLacks) {
  MemoryFileSystem disk;
  disk.Put(kFile, MakeEquipmentFile({.unitCount = 40, .seed = 4, .trailingBytes = "tail"}));
  SomeUnits read;
  // Unsorted on purpose, with 9 twice and three numbers that a file of 40 units lacks: 0, 41 and
  // -2. The record count below is 41 because it includes the marker record.
  const std::vector<int> asked = {9, 3, 40, 4, 9, 0, 41, -2};
  ASSERT_TRUE(ReadSomeUnits(disk, kFile, asked, {}, RecoveryMode::ReadOnly, read).Ok());
  EXPECT_EQ(read.recordCount, 41);
  EXPECT_EQ(read.numbers, (std::vector<int>{3, 4, 9, 40}));
  EXPECT_EQ(read.units, LoadedWhole(disk, read.numbers));
  EXPECT_EQ(*FindReadUnit(read, 40), read.units.back());
  EXPECT_EQ(FindReadUnit(read, 5), nullptr);
  EXPECT_TRUE(read.note.empty());
}

TEST(ReadSomeUnits, ReadsNothingButTheHeadAndTheRecordsAsked) {
  // The file says it holds 30,000 units but has the bytes of 10: only a read past them could find that out.
  MemoryFileSystem disk;
  const std::string bytes = MakeEquipmentFile({.unitCount = 10, .seed = 2});
  std::string head = bytes;
  // 30001 is 0x7531, so the count word becomes the bytes 31 75: 30,000 units and the marker.
  head[0] = static_cast<char>(30001 & 0xFF);
  head[1] = static_cast<char>(30001 >> 8);
  disk.Put(kFile, head);
  // The length has to agree with the count word or the file check would refuse the file before any
  // unit is read.
  disk.SetApparentSize(kFile, RecordOffset(30001));
  SomeUnits read;
  ASSERT_TRUE(ReadSomeUnits(disk, kFile, std::vector<int>{2, 10}, {}, RecoveryMode::ReadOnly, read).Ok());
  EXPECT_EQ(UnitCount(read), 30000);
  EXPECT_EQ(read.units, (std::vector<Unit>{UnitAt(MakeDemoTable({.unitCount = 10, .seed = 2}), 2),
                                           UnitAt(MakeDemoTable({.unitCount = 10, .seed = 2}), 10)}));
  // Unit 11 is the first without bytes, so its read gets nothing and the message names the very
  // offset where its record would start.
  EXPECT_EQ(ReadSomeUnits(disk, kFile, std::vector<int>{11}, {}, RecoveryMode::ReadOnly, read).failure,
            std::string(kFile) + ": file ended after " + std::to_string(RecordOffset(11)) +
                " bytes while reading its units");
}

TEST(ReadSomeUnits, RefusesWhatALoadRefusesNamingTheFile) {
  MemoryFileSystem disk;
  // The count still says 5 units, but the bytes end after unit 3. Unit 1 is whole and is refused
  // all the same, because the check looks at the file and not at the units asked for.
  disk.Put(kFile, MakeEquipmentFile({.unitCount = 5}).substr(0, RecordOffset(4)));
  SomeUnits read;
  EXPECT_EQ(ReadSomeUnits(disk, kFile, std::vector<int>{1}, {}, RecoveryMode::ReadOnly, read).failure,
            CheckEquipmentFile(disk, kFile).message);
  EXPECT_EQ(ReadSomeUnits(disk, "/games/NONE.EQP", std::vector<int>{1}, {}, RecoveryMode::ReadOnly, read).failure,
            CheckEquipmentFile(disk, "/games/NONE.EQP").message);
}

TEST(ReadSomeUnits, ASaveCutShortAtAnyCallIsReadAsItWillBePutBackAndNeverWrittenOrIsFinishedFirst) {
  // Units 1 and 2 share one read while 17 and 30 each have their own, so the put-back bytes are
  // tried on a run as well as on single records.
  const std::vector<int> asked = {1, 2, 17, 30};
  for (int call = 0;; ++call) {
    MemoryFileSystem disk;
    MemoryFileSystem repaired;
    disk.Put(kFile, MakeEquipmentFile({.unitCount = 30, .seed = 5}));
    UnitTable table = MakeDemoTable({.unitCount = 30, .seed = 5});
    for (const int number : asked) UnitAt(table, number).Stats.Cost = static_cast<std::int16_t>(number + 100);
    FaultyFileSystem dying(disk);
    dying.crashCall = call;
    try {
      IgnoreResult(WriteUnitsInPlace(dying, table, kFile, nullptr), "a save killed part-way is what is read");
    } catch (const SimulatedCrash&) {
    }
    // True when the save made too few calls to reach the one it was to die at. That round reads a
    // completed save, and the loop ends after it.
    const bool finished = dying.calls <= call;
    // Both modes have to start from the same torn state, so the files are copied before either
    // read.
    for (const std::string& name : disk.Names()) repaired.Put(name, disk.Bytes(name));
    const std::string torn = disk.Bytes(kFile);
    const std::vector<std::string> names = disk.Names();
    SomeUnits read;
    ASSERT_TRUE(ReadSomeUnits(disk, kFile, asked, {}, RecoveryMode::ReadOnly, read).Ok()) << "killed at call " << call;
    EXPECT_EQ(read.units, LoadedWhole(disk, asked)) << "killed at call " << call;
    EXPECT_TRUE(disk.Bytes(kFile) == torn) << "killed at call " << call << ": a reader wrote the file";
    EXPECT_EQ(disk.Names(), names) << "killed at call " << call;
    // A command that writes finishes the save first, and reads the units of the file as it then is.
    SomeUnits mended;
    ASSERT_TRUE(ReadSomeUnits(repaired, kFile, asked, {}, RecoveryMode::Repair, mended).Ok())
        << "killed at call " << call;
    // What ReadOnly foretells must be what Repair then leaves in the file.
    EXPECT_EQ(mended.units, read.units) << "killed at call " << call;
    EXPECT_EQ(mended.units, LoadedWhole(repaired, asked)) << "killed at call " << call;
    // Just the equipment file may remain once the save has been finished.
    EXPECT_EQ(repaired.Names().size(), 1u) << "killed at call " << call << ": the copy was left";
    if (finished) break;
  }
}

TEST(ReadSomeUnits, ReadsWhileHoldingTheSaveLockShared) {
  MemoryFileSystem disk;
  disk.Put(kFile, MakeEquipmentFile({.unitCount = 8}));
  FaultyFileSystem logged(disk);
  SomeUnits read;
  ASSERT_TRUE(ReadSomeUnits(logged, kFile, std::vector<int>{5}, {}, RecoveryMode::ReadOnly, read).Ok());
  // The save lock is taken on the file before its records are read, and given up only after the last read.
  const auto on = [&](std::string_view call, std::size_t i) {
    return logged.log[i] == call && logged.paths[i] == kFile;
  };
  // Starting at the log's size stands for "no lock seen", so a missing lock fails the comparison
  // below instead of passing as index 0.
  std::size_t locked = logged.log.size();
  std::size_t lastRead = 0;
  for (std::size_t i = 0; i < logged.log.size(); ++i) {
    // Keeps the first lock, while `lastRead` moves on to the last read.
    if (on("WaitForLock", i) && locked == logged.log.size()) locked = i;
    if (on("ReadAt", i)) lastRead = i;
  }
  EXPECT_LT(locked, lastRead);
  // Two handles of the file are closed after it: the one read from, and the one that held the lock meanwhile.
  int closedAfter = 0;
  // Counting starts at the last read, so handles closed before it are left out. A lock given up
  // early would make the count 1.
  for (std::size_t i = lastRead; i < logged.log.size(); ++i) closedAfter += on("Close", i) ? 1 : 0;
  EXPECT_EQ(closedAfter, 2);
}

}  // namespace
}  // namespace kest
