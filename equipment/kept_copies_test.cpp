#include "equipment/kept_copies.h"

#include <gtest/gtest.h>

#include <string>

#include "equipment/journal.h"
#include "testing/memory_files.h"
#include "tools/demo_file.h"

namespace kest {
namespace {

constexpr const char* kFile = "/games/UNITS.EQP";
const RescuePlaces kPlaces = {.stateHome = "", .home = "/home/ann", .temporary = "/tmp"};

/// A file of 12 units in memory, loaded.
struct KeptFixture {
  MemoryFileSystem disk;
  UnitTable table = CreateUnitTable(13);
  LoadedFile loaded;

  explicit KeptFixture(const std::string& fileName = kFile) {
    disk.Put(fileName, MakeEquipmentFile({.unitCount = 12, .seed = 8}));
    LoadUnits(disk, table, fileName, loaded);
  }
  /// A rescue copy of the table with unit `unit`'s Cost set to `cost`; the table is left as loaded.
  std::string RescueWith(int unit, int cost, const std::string& fileName = kFile) {
    UnitTable edited = table;
    UnitAt(edited, unit).Stats.Cost = static_cast<std::int16_t>(cost);
    const RescueResult rescue = WriteRescue(disk, edited, loaded, fileName, kPlaces);
    EXPECT_TRUE(rescue.written) << rescue.problem;
    return rescue.path;
  }
};

TEST(KeptCopies, EachCopyIsComparedWithTheFileAsItIsNowNewestFirst) {
  KeptFixture f;
  EXPECT_TRUE(KeptCopiesOf(f.disk, kFile, f.table, f.loaded, kPlaces).empty());
  const std::string older = f.RescueWith(4, 77);
  const std::string newer = f.RescueWith(9, 66);
  // The file as it is now: unit 9 has the copy's value already, unit 2 a value of its own.
  UnitTable now = f.table;
  UnitAt(now, 9).Stats.Cost = 66;
  UnitAt(now, 2).Stats.Cost = 55;
  const std::vector<KeptCopy> copies = KeptCopiesOf(f.disk, kFile, now, f.loaded, kPlaces);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].path, newer);
  EXPECT_EQ(copies[1].path, older);
  EXPECT_GT(copies[0].writtenNanoseconds, copies[1].writtenNanoseconds);
  for (const KeptCopy& copy : copies) {
    EXPECT_EQ(copy.kind, KeptCopy::Kind::Rescue);
    EXPECT_TRUE(copy.alsoRemoved.empty());
    EXPECT_EQ(copy.problem, "");
    EXPECT_TRUE(copy.bothChanged.empty());
  }
  // The newer copy differs in unit 2 only (as loaded there); the older in units 2, 4 and 9.
  ASSERT_EQ(copies[0].changes.size(), 1u);
  EXPECT_EQ(copies[0].changes[0].unit, 2);
  EXPECT_EQ(copies[0].changes[0].before, BuildRecord(UnitAt(now, 2)));
  EXPECT_EQ(copies[0].changes[0].after, BuildRecord(UnitAt(f.table, 2)));
  std::vector<int> units;
  for (const UnitChange& change : copies[1].changes) units.push_back(change.unit);
  EXPECT_EQ(units, (std::vector<int>{2, 4, 9}));
  EXPECT_EQ(SplitRecord(copies[1].changes[1].after).Stats.Cost, 77);
  EXPECT_EQ(SplitRecord(copies[1].changes[2].after).Stats.Cost, UnitAt(f.table, 9).Stats.Cost);
}

TEST(KeptCopies, AJournalOfAKilledRunIsOfferedBesideTheRescueCopies) {
  KeptFixture f;
  UnitTable edited = f.table;
  UnitHistory history;
  const RawRecord before = BuildRecord(UnitAt(edited, 5));
  UnitAt(edited, 5).Stats.Cost = 55;
  RecordChange(history, 5, before, BuildRecord(UnitAt(edited, 5)));
  Journal journal;
  SyncJournal(journal, f.disk, history, edited, kFile, f.loaded, kPlaces);
  f.disk.Close(journal.handle);  // the run was killed
  const std::string rescue = f.RescueWith(9, 66);  // and a later one ended early
  const std::vector<KeptCopy> copies = KeptCopiesOf(f.disk, kFile, f.table, f.loaded, kPlaces);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].path, rescue);
  EXPECT_EQ(copies[1].kind, KeptCopy::Kind::Journal);
  EXPECT_EQ(copies[1].path, std::string(kFile) + ".journal");
  ASSERT_EQ(copies[1].changes.size(), 1u);
  EXPECT_EQ(copies[1].changes[0].unit, 5);
  EXPECT_EQ(SplitRecord(copies[1].changes[0].after).Stats.Cost, 55);
  EXPECT_EQ(RemoveKeptCopy(f.disk, copies[1]), CopyRemoval::Removed);
  EXPECT_FALSE(f.disk.Has(copies[1].path));
}

TEST(KeptCopies, ACopyThatCannotBeRestoredSaysWhy) {
  const struct {
    const char* what;
    std::string bytes;
    std::string problem;
  } cases[] = {
      {"another unit count", MakeEquipmentFile({.unitCount = 11, .seed = 8}), "it holds 11 units, the file 12"},
      {"no equipment file", "not a file of units", ""},
      {"cut short", MakeEquipmentFile({.unitCount = 12, .seed = 8}).substr(0, 400), ""},
  };
  for (const auto& c : cases) {
    KeptFixture f;
    f.disk.Put(std::string(kFile) + ".unsaved", c.bytes, 0600);
    const std::vector<KeptCopy> copies = KeptCopiesOf(f.disk, kFile, f.table, f.loaded, kPlaces);
    ASSERT_EQ(copies.size(), 1u) << c.what;
    EXPECT_NE(copies[0].problem, "") << c.what;
    if (!c.problem.empty()) {
      EXPECT_EQ(copies[0].problem, c.problem) << c.what;
    }
    EXPECT_FALSE(copies[0].problem.starts_with(kFile)) << c.what << ": the window names the copy itself";
    EXPECT_TRUE(copies[0].changes.empty()) << c.what;
  }
}

TEST(KeptCopies, AShortNamedCopyTakesItsRecordWithItWhenRemoved) {
  const std::string longName = "/games/" + std::string(251, 'L') + ".EQP";
  KeptFixture f(longName);
  const std::string path = f.RescueWith(3, 12, longName);
  const std::vector<KeptCopy> copies = KeptCopiesOf(f.disk, longName, f.table, f.loaded, kPlaces);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].alsoRemoved, std::vector<std::string>{path + ".path"});
  ASSERT_TRUE(f.disk.Has(path + ".path"));
  EXPECT_EQ(RemoveKeptCopy(f.disk, copies[0]), CopyRemoval::Removed);
  EXPECT_EQ(f.disk.Names(), std::vector<std::string>{longName});
  // Gone already is as good as removed.
  EXPECT_EQ(RemoveKeptCopy(f.disk, copies[0]), CopyRemoval::Removed);
}

}  // namespace
}  // namespace kest
