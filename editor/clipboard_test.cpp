#include "editor/clipboard.h"

#include <gtest/gtest.h>

#include "console/console_test_support.h"
#include "equipment/disk_file_system.h"
#include "equipment/safe_save.h"
#include "tools/demo_test_support.h"

namespace kest {
namespace {

constexpr int kRawOffsets[] = {30, 39, 40};

/// A loaded file whose units 5 and 9 have different raw bytes 31, 40 and 41.
class Clipboard : public testing::Test {
 protected:
  Clipboard() : fileName_(folder_.File("UNITS.EQP")) {
    std::string bytes = MakeEquipmentFile({.unitCount = 420, .trailingBytes = "end"});
    for (int i = 0; i < 3; ++i) {
      bytes[Offset(5, kRawOffsets[i])] = static_cast<char>(201 + i);
      bytes[Offset(9, kRawOffsets[i])] = static_cast<char>(1 + i);
    }
    table_ = WrittenAndLoaded(fileName_, bytes);
    original_ = bytes;
  }
  static std::size_t Offset(int unit, int byte) { return static_cast<std::size_t>(2 + 50 * unit + byte); }
  std::string Save() {
    DiskFileSystem disk;
    WriteUnitsInPlace(disk, table_, fileName_, nullptr);
    return ReadFileBytes(fileName_);
  }

  TempFolder folder_;
  std::string fileName_;
  std::string original_;
  UnitTable table_;
  int modifiedFlag_ = 0;
  ConsoleRun run_;
  Console console_{run_.screen, run_.keyboard};
};

TEST_F(Clipboard, CopyFiveOntoNineKeepsNinesOwnRawBytes) {
  StripTrailingNuls(table_.UnitNames[5]);  // as the editor leaves an open unit
  CopyUnit(console_, table_, 5);
  EXPECT_EQ(modifiedFlag_, 0);
  EXPECT_EQ(table_.UnitNames[5].size(), 20u);
  PasteUnit(console_, table_, 9, modifiedFlag_);
  EXPECT_EQ(modifiedFlag_, 1);
  EXPECT_EQ(table_.UnitNames[9], table_.UnitNames[5]);
  EXPECT_EQ(table_.UnitStatsTable[9], table_.UnitStatsTable[5]);

  std::string expected = original_;
  expected.replace(Offset(9, 0), 50, original_.substr(Offset(5, 0), 50));
  for (int byte : kRawOffsets) expected[Offset(9, byte)] = original_[Offset(9, byte)];
  EXPECT_EQ(Save(), expected);
}

TEST_F(Clipboard, PastingTwiceGivesBothTheSameContent) {
  CopyUnit(console_, table_, 5);
  PasteUnit(console_, table_, 9, modifiedFlag_);
  PasteUnit(console_, table_, 12, modifiedFlag_);
  EXPECT_EQ(table_.UnitNames[12], table_.UnitNames[5]);
  EXPECT_EQ(table_.UnitStatsTable[12], table_.UnitStatsTable[9]);
  EXPECT_EQ(table_.UnitNames[kClipboardSlot], table_.UnitNames[5]);
}

TEST_F(Clipboard, NeverFilledClipboardWritesNulsAndZerosButTheRawBytes) {
  PasteUnit(console_, table_, 9, modifiedFlag_);
  EXPECT_EQ(modifiedFlag_, 1);
  std::string expected = original_;
  expected.replace(Offset(9, 0), 50, std::string(50, '\0'));
  for (int byte : kRawOffsets) expected[Offset(9, byte)] = original_[Offset(9, byte)];
  EXPECT_EQ(Save(), expected);
}

TEST_F(Clipboard, PopupStaysForASecondAndLeavesWhiteOnRed) {
  PasteUnit(console_, table_, 9, modifiedFlag_);
  EXPECT_EQ(run_.keyboard.PausedMilliseconds(), kClipboardPauseMilliseconds);
  EXPECT_EQ(run_.Text(25, 35, 11), "Unit pasted");
  EXPECT_EQ(run_.screen.ForegroundAt(25, 35), 15);
  EXPECT_EQ(run_.screen.BackgroundAt(25, 35), 1);
  EXPECT_EQ(run_.screen.CodeAt(22, 32), 0xC9);
  EXPECT_EQ(run_.screen.CodeAt(28, 48), 0xBC);
  EXPECT_EQ(run_.screen.ForegroundAt(29, 49), 8);  // the shadow's corner
  EXPECT_EQ(run_.screen.Foreground(), 15);
  EXPECT_EQ(run_.screen.Background(), 4);
}

}  // namespace
}  // namespace kest
