#include "editor/clipboard.h"

#include <gtest/gtest.h>

#include "app/test_support.h"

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
    WriteFileBytes(fileName_, bytes);
    original_ = bytes;
    session_.units = CreateUnitTable(421);
    LoadUnits(session_.units, fileName_);
  }
  static std::size_t Offset(int unit, int byte) { return static_cast<std::size_t>(2 + 50 * unit + byte); }
  std::string Save() {
    SaveUnits(session_.units, fileName_, session_.ModifiedFlag);
    return ReadFileBytes(fileName_);
  }

  TempFolder folder_;
  std::string fileName_;
  std::string original_;
  Session session_;
  TextScreen screen_;
  ScriptedKeyboard keyboard_;
  Console console_{screen_, keyboard_};
};

TEST_F(Clipboard, CopyFiveOntoNineKeepsNinesOwnRawBytes) {
  StripTrailingNuls(session_.units.UnitNames[5]);  // as the editor leaves an open unit
  CopyUnit(console_, session_.units, 5);
  EXPECT_EQ(session_.ModifiedFlag, 0);
  EXPECT_EQ(session_.units.UnitNames[5].size(), 20u);
  PasteUnit(console_, session_.units, 9, session_.ModifiedFlag);
  EXPECT_EQ(session_.ModifiedFlag, 1);
  EXPECT_EQ(session_.units.UnitNames[9], session_.units.UnitNames[5]);
  EXPECT_EQ(session_.units.UnitStatsTable[9], session_.units.UnitStatsTable[5]);

  std::string expected = original_;
  expected.replace(Offset(9, 0), 50, original_.substr(Offset(5, 0), 50));
  for (int byte : kRawOffsets) expected[Offset(9, byte)] = original_[Offset(9, byte)];
  EXPECT_EQ(Save(), expected);
}

TEST_F(Clipboard, PastingTwiceGivesBothTheSameContent) {
  CopyUnit(console_, session_.units, 5);
  PasteUnit(console_, session_.units, 9, session_.ModifiedFlag);
  PasteUnit(console_, session_.units, 12, session_.ModifiedFlag);
  EXPECT_EQ(session_.units.UnitNames[12], session_.units.UnitNames[5]);
  EXPECT_EQ(session_.units.UnitStatsTable[12], session_.units.UnitStatsTable[9]);
  EXPECT_EQ(session_.units.UnitNames[kClipboardSlot], session_.units.UnitNames[5]);
}

TEST_F(Clipboard, NeverFilledClipboardWritesNulsAndZerosButTheRawBytes) {
  PasteUnit(console_, session_.units, 9, session_.ModifiedFlag);
  EXPECT_EQ(session_.ModifiedFlag, 1);
  std::string expected = original_;
  expected.replace(Offset(9, 0), 50, std::string(50, '\0'));
  for (int byte : kRawOffsets) expected[Offset(9, byte)] = original_[Offset(9, byte)];
  EXPECT_EQ(Save(), expected);
}

TEST_F(Clipboard, PopupStaysForASecondAndLeavesWhiteOnRed) {
  PasteUnit(console_, session_.units, 9, session_.ModifiedFlag);
  EXPECT_EQ(keyboard_.PausedMilliseconds(), kClipboardPauseMilliseconds);
  EXPECT_EQ(TextAt(screen_, 25, 35, 11), "Unit pasted");
  EXPECT_EQ(screen_.ForegroundAt(25, 35), 15);
  EXPECT_EQ(screen_.BackgroundAt(25, 35), 1);
  EXPECT_EQ(screen_.CodeAt(22, 32), 0xC9);
  EXPECT_EQ(screen_.CodeAt(28, 48), 0xBC);
  EXPECT_EQ(screen_.ForegroundAt(29, 49), 8);  // the shadow's corner
  EXPECT_EQ(screen_.Foreground(), 15);
  EXPECT_EQ(screen_.Background(), 4);
}

}  // namespace
}  // namespace kest
