/*
 * Google Test cases that copy and paste units of a 420-unit file in a temporary folder, then check
 * the units, the history, the saved bytes and the popup. The fixture loads the file into a table
 * and keeps its original bytes; saving writes the table back over the same file, so a comparison
 * covers the whole file, not just the pasted unit. Table, history and clipboard carry over between
 * calls inside one test, and each test starts with fresh ones.
 */
#include "editor/clipboard.h"

#include <gtest/gtest.h>

#include "console/console_test_support.h"
#include "equipment/disk_file_system.h"
#include "equipment/safe_save.h"
#include "tools/demo_test_support.h"

namespace kest {
namespace {

// Offsets from 0 within a unit's 50-byte record, so 30 is the byte that counting from 1 calls 31.
constexpr int kRawOffsets[] = {30, 39, 40};

/// A loaded file whose units 5 and 9 have different raw bytes 31, 40 and 41.
class UnitClipboard : public testing::Test {
 protected:
  UnitClipboard() : fileName_(folder_.File("UNITS.EQP")) {
    std::string bytes = MakeEquipmentFile({.unitCount = 420, .trailingBytes = "end"});
    // Unit 5 gets 201, 202 and 203, unit 9 gets 1, 2 and 3: a raw byte carried along by a paste
    // would show in the saved file.
    for (int i = 0; i < 3; ++i) {
      bytes[Offset(5, kRawOffsets[i])] = static_cast<char>(201 + i);
      bytes[Offset(9, kRawOffsets[i])] = static_cast<char>(1 + i);
    }
    table_ = WrittenAndLoaded(fileName_, bytes);
    original_ = bytes;
  }
  // Two bytes precede the record of unit 0, so byte 30 of unit 9 lies at 2 + 50 * 9 + 30 = 482.
  static std::size_t Offset(int unit, int byte) { return static_cast<std::size_t>(2 + 50 * unit + byte); }
  std::string Save() {
    DiskFileSystem disk;
    IgnoreResult(WriteUnitsInPlace(disk, table_, fileName_, nullptr), "the bytes are what is checked");
    return ReadFileBytes(fileName_);
  }

  // Declared before `fileName_`, whose initialiser calls it.
  TempFolder folder_;
  std::string fileName_;
  std::string original_;
  UnitTable table_;
  UnitHistory history_;
  Clipboard clipboard_;
  ConsoleRun run_;
  // Holds on to the screen and keyboard of `run_`, which must therefore be declared first.
  Console console_{run_.screen, run_.keyboard};
};

TEST_F(UnitClipboard, CopyFiveOntoNineKeepsNinesOwnRawBytes) {
  CopyUnit(console_, table_, 5, clipboard_);
  EXPECT_FALSE(HasUnsavedChanges(history_));
  EXPECT_TRUE(PasteUnit(console_, clipboard_, table_, 9, history_));
  EXPECT_TRUE(HasUnsavedChanges(history_));
  EXPECT_EQ(UnitAt(table_, 9).Name, UnitAt(table_, 5).Name);
  EXPECT_EQ(UnitAt(table_, 9).Stats, UnitAt(table_, 5).Stats);

  std::string expected = original_;
  // Take all 50 bytes from unit 5 first, then put unit 9's raw bytes back; the other order would
  // overwrite them again.
  expected.replace(Offset(9, 0), 50, original_.substr(Offset(5, 0), 50));
  for (int byte : kRawOffsets) expected[Offset(9, byte)] = original_[Offset(9, byte)];
  EXPECT_EQ(Save(), expected);
}

TEST_F(UnitClipboard, PastingTwiceGivesBothTheSameContent) {
  CopyUnit(console_, table_, 5, clipboard_);
  EXPECT_TRUE(PasteUnit(console_, clipboard_, table_, 9, history_));
  EXPECT_TRUE(PasteUnit(console_, clipboard_, table_, 12, history_));
  EXPECT_EQ(UnitAt(table_, 12).Name, UnitAt(table_, 5).Name);
  EXPECT_EQ(UnitAt(table_, 12).Stats, UnitAt(table_, 9).Stats);
  EXPECT_EQ(clipboard_.Name, UnitAt(table_, 5).Name);
}

TEST_F(UnitClipboard, APasteBeforeAnyCopyChangesNothingAndSaysSo) {
  EXPECT_FALSE(PasteUnit(console_, clipboard_, table_, 9, history_));
  EXPECT_FALSE(HasUnsavedChanges(history_));
  EXPECT_TRUE(history_.steps.empty());
  EXPECT_EQ(Save(), original_);
  // The popup of "Unit pasted", wide enough for its note, for as long.
  EXPECT_EQ(run_.keyboard.PausedMilliseconds(), kClipboardPauseMilliseconds);
  // The message starts three columns right of the popup's left edge, 29 + 3 = 32, which leaves two
  // blanks in front of it here.
  EXPECT_EQ(run_.Text(25, 30, 22), "  Nothing copied yet  ");
  EXPECT_EQ(run_.screen.ForegroundAt(25, 32), 15);
  EXPECT_EQ(run_.screen.BackgroundAt(25, 32), 1);
  EXPECT_EQ(run_.screen.CodeAt(22, 29), 0xC9);
  EXPECT_EQ(run_.screen.CodeAt(28, 52), 0xBC);
  EXPECT_EQ(run_.screen.ForegroundAt(29, 53), 8);  // the shadow's corner
  EXPECT_EQ(run_.screen.Background(), 4);
}

TEST_F(UnitClipboard, PopupStaysForASecondAndLeavesWhiteOnRed) {
  CopyUnit(console_, table_, 5, clipboard_);
  EXPECT_TRUE(PasteUnit(console_, clipboard_, table_, 9, history_));
  EXPECT_EQ(run_.keyboard.PausedMilliseconds(), 2 * kClipboardPauseMilliseconds);  // the copy's and the paste's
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
