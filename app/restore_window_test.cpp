// The window at start that offers an earlier run's kept copies, on a file in memory.
#include "app/restore_window.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/app_test_support.h"
#include "app/run.h"
#include "console/key_line.h"
#include "equipment/kept_copies.h"
#include "screen/draw_window.h"
#include "testing/memory_files.h"

namespace kest {
namespace {

constexpr const char* kFile = "/games/UNITS.EQP";
const RescuePlaces kPlaces = {.stateHome = "", .home = "/home/ann", .temporary = "/tmp"};

constexpr Key Typed(char c) { return Key::Ordinary(static_cast<std::uint8_t>(c)); }
constexpr Key Click(int row, int column) { return Key::Mouse(MouseAction::Click, row, column); }

/// A file of 30 units in memory, loaded, and rescue copies of earlier runs written beside it.
class RestoreWindowTest : public testing::Test {
 protected:
  RestoreWindowTest() {
    original_ = MakeEquipmentFile({.unitCount = 30, .seed = 6});
    disk_->Put(kFile, original_, 0600);
    Load();
    loaded_ = session_.units;
  }

  /// A session with the file loaded afresh, as start-up leaves it before the copies are looked for.
  void Load() {
    session_ = Session{};
    session_.files = disk_;
    session_.EquipmentFileName = kFile;
    session_.rescuePlaces = kPlaces;
    session_.units = CreateUnitTable(31);
    LoadUnits(*disk_, session_.units, kFile, session_.loaded);
  }

  /// Writes a rescue copy of the units as loaded with `edit` made, as a run that ended early leaves it.
  std::string Rescue(const std::function<void(UnitTable&)>& edit) {
    UnitTable units = loaded_;
    edit(units);
    const RescueResult rescue = WriteRescue(*disk_, units, session_.loaded, kFile, kPlaces);
    EXPECT_TRUE(rescue.written) << rescue.problem;
    return rescue.path;
  }
  /// What start-up finds.
  void FindCopies() {
    for (KeptCopy& copy : KeptCopiesOf(*disk_, kFile, session_.units, session_.loaded, kPlaces)) {
      session_.foundCopies.push_back({.copy = std::move(copy)});
    }
  }
  /// Runs `screen` on the session with `keys`; false when the keys ran out first.
  bool Run(std::initializer_list<Key> keys, const std::function<void(Console&, Session&)>& screen) {
    run_.keyboard.Restart();
    run_.Press(keys);
    Console console{screen_, run_.keyboard};
    try {
      screen(console, session_);
    } catch (const ScriptedKeyboard::ScriptEnded&) {
      keyLine_ = KeyLineText(console.notes, 200);
      return false;
    }
    return true;
  }
  bool Offer(std::initializer_list<Key> keys) {
    DrawWindow(screen_, window_specs::ListBackground);
    return Run(keys, OfferKeptCopies);
  }
  /// The whole program: the title, the copies, the list.
  bool Program(std::initializer_list<Key> keys) { return Run(keys, RunProgram); }

  int CostOf(int unit) const { return UnitAt(session_.units, unit).Stats.Cost; }
  /// The window's line of text on `row`.
  std::string Row(int row) const { return screen_.TextAt(row, 11, 60); }
  /// The answers' colours on row 29, at the columns given.
  std::vector<int> Colours(std::initializer_list<int> columns) const {
    std::vector<int> colours;
    for (const int column : columns) colours.push_back(screen_.ForegroundAt(29, column));
    return colours;
  }

  std::shared_ptr<MemoryFileSystem> disk_ = std::make_shared<MemoryFileSystem>();
  Session session_;
  UnitTable loaded_;
  std::string original_;
  std::string keyLine_;
  ConsoleRun run_;
  TextScreen& screen_ = run_.screen;
};

TEST_F(RestoreWindowTest, NothingIsShownWithoutACopy) {
  FindCopies();
  DrawWindow(screen_, window_specs::ListBackground);
  const TextScreen before = screen_;
  EXPECT_TRUE(Run({}, OfferKeptCopies));
  EXPECT_EQ(screen_.Dump(), before.Dump());
}

TEST_F(RestoreWindowTest, OneCopyRestoredIsOneStepOfPendingChanges) {
  const std::string copy = Rescue([](UnitTable& units) {
    UnitAt(units, 5).Stats.Cost = 91;
    UnitAt(units, 7).Name = "RESTORED";
  });
  FindCopies();
  ASSERT_FALSE(Offer({}));
  EXPECT_EQ(screen_.CodeAt(18, 8), 0xC9);  // the framed window
  EXPECT_EQ(Row(20).substr(0, 46), "Unsaved changes of an earlier run were kept in");
  EXPECT_EQ(Row(22).substr(0, copy.size()), copy);
  EXPECT_EQ(screen_.ForegroundAt(22, 11), 14);
  const std::string written = "Written " + LocalDateTime(session_.foundCopies[0].copy.writtenNanoseconds) + ".";
  EXPECT_EQ(Row(24).substr(0, written.size()), written);
  EXPECT_EQ(Row(25).substr(0, 42), "2 units differ from the file as it is now.");
  EXPECT_EQ(screen_.TextAt(29, 20, 37), "Restore         Keep           Delete");
  EXPECT_EQ(Colours({20, 36, 51}), (std::vector<int>{14, 15, 15}));
  EXPECT_EQ(keyLine_.substr(0, 77), "r/k/d restore/keep/delete  Left/Right choose  Enter answer  Esc keep  F1 help");

  ASSERT_TRUE(Offer({Typed('r')}));
  EXPECT_EQ(CostOf(5), 91);
  EXPECT_EQ(UnitAt(session_.units, 7).Name.substr(0, 9), std::string("RESTORED") + '\0');
  EXPECT_TRUE(session_.history.ModifiedFlag);
  EXPECT_EQ(ChangedUnitCount(session_.history), 2);
  EXPECT_EQ(session_.history.steps.size(), 1u);
  EXPECT_TRUE(disk_->Bytes(kFile) == original_);  // written only by a save
  EXPECT_TRUE(disk_->Has(copy));
  EXPECT_EQ(screen_.BackgroundAt(25, 20), 4);  // covered with the list's red
  EXPECT_EQ(screen_.TextAt(29, 20, 7), "       ");
  // The changes window shows both units, and the key line counts them.
  Load();
  FindCopies();
  ASSERT_FALSE(Program({Typed(' '), Typed('r'), Typed('=')}));
  const std::string changes = screen_.Dump();
  EXPECT_NE(changes.find("Unit 5 "), std::string::npos) << changes;
  EXPECT_NE(changes.find("RESTORED"), std::string::npos) << changes;
  EXPECT_NE(keyLine_.find("* 2 changed"), std::string::npos) << keyLine_;
  // One undo brings the file's state back, with nothing unsaved.
  EXPECT_EQ(UndoStep(session_.history, session_.units), 5);
  EXPECT_TRUE(RecordBytes(session_.units) == RecordBytes(loaded_));
  EXPECT_FALSE(session_.history.ModifiedFlag);
  EXPECT_EQ(ChangedUnitCount(session_.history), 0);
}

TEST_F(RestoreWindowTest, EachAnswerByLetterArrowEnterOrClick) {
  Rescue([](UnitTable& units) { UnitAt(units, 5).Stats.Cost = 91; });
  FindCopies();
  const struct {
    const char* what;
    std::initializer_list<Key> keys;
    CopyAnswer answer;
  } cases[] = {
      {"r", {Typed('r')}, CopyAnswer::Restore},
      {"R is Restore here, not Insert", {Typed('R')}, CopyAnswer::Restore},
      {"k", {Typed('k')}, CopyAnswer::Keep},
      {"K is Keep, not Left", {Typed('K')}, CopyAnswer::Keep},
      {"d", {Typed('d')}, CopyAnswer::Delete},
      {"D", {Typed('D')}, CopyAnswer::Delete},
      {"Escape keeps", {keys::Escape}, CopyAnswer::Keep},
      {"Enter takes the highlighted Restore", {keys::Enter}, CopyAnswer::Restore},
      {"Right, Enter", {keys::Right, keys::Enter}, CopyAnswer::Keep},
      {"Right twice, Enter", {keys::Right, keys::Right, keys::Enter}, CopyAnswer::Delete},
      {"Left goes round", {keys::Left, keys::Enter}, CopyAnswer::Delete},
      {"typed M is Right, as everywhere", {Typed('M'), keys::Enter}, CopyAnswer::Keep},
      {"a click on Keep", {Click(29, 39)}, CopyAnswer::Keep},
      {"a click on Delete", {Click(29, 51)}, CopyAnswer::Delete},
      {"a click beside the answers is passed over", {Click(29, 30), Typed('r')}, CopyAnswer::Restore},
      {"pasted letters are no answer", {Key::Pasted('d'), Key::Pasted('k'), keys::Enter}, CopyAnswer::Restore},
      {"other letters do nothing", {Typed('x'), Typed('u'), Typed('p'), keys::Enter}, CopyAnswer::Restore},
  };
  for (const auto& c : cases) {
    std::optional<CopyAnswer> answer;
    ASSERT_TRUE(Run(c.keys, [&](Console& console, Session& session) {
      answer = AskAboutCopy(console, session.foundCopies[0].copy, 1, 1);
    })) << c.what;
    EXPECT_EQ(answer, c.answer) << c.what;
  }
}

TEST_F(RestoreWindowTest, SeveralCopiesAreAnsweredInTurnNewestFirstAndRestoresStack) {
  const std::string older = Rescue([](UnitTable& units) {
    UnitAt(units, 4).Stats.Cost = 77;
    UnitAt(units, 8).Stats.Cost = 78;
  });
  const std::string middle = Rescue([](UnitTable& units) { UnitAt(units, 9).Stats.Cost = 1; });
  const std::string newer = Rescue([](UnitTable& units) { UnitAt(units, 4).Stats.Cost = 66; });
  FindCopies();
  ASSERT_FALSE(Offer({}));
  EXPECT_EQ(Row(22).substr(0, newer.size()), newer);
  EXPECT_NE(Row(24).find("(1 of 3)."), std::string::npos) << Row(24);
  EXPECT_EQ(Row(25).substr(0, 42), "1 unit differs from the file as it is now.");
  ASSERT_FALSE(Offer({Typed('k')}));
  EXPECT_EQ(Row(22).substr(0, middle.size()), middle);
  EXPECT_NE(Row(24).find("(2 of 3)."), std::string::npos) << Row(24);
  ASSERT_FALSE(Offer({Typed('k'), keys::Escape}));
  EXPECT_EQ(Row(22).substr(0, older.size()), older);
  EXPECT_NE(Row(24).find("(3 of 3)."), std::string::npos) << Row(24);
  EXPECT_EQ(Row(25).substr(0, 42), "2 units differ from the file as it is now.");

  EXPECT_FALSE(session_.history.ModifiedFlag);
  // Afresh: the newest restored, the middle kept, the oldest restored on top.
  Load();
  FindCopies();
  ASSERT_TRUE(Offer({Typed('r'), Typed('k'), Typed('r')}));
  EXPECT_EQ(CostOf(4), 77);
  EXPECT_EQ(CostOf(8), 78);
  EXPECT_EQ(CostOf(9), UnitAt(loaded_, 9).Stats.Cost);
  EXPECT_EQ(session_.history.steps.size(), 2u);
  ASSERT_EQ(session_.foundCopies.size(), 3u);
  EXPECT_TRUE(session_.foundCopies[0].restored);
  EXPECT_FALSE(session_.foundCopies[1].restored);
  EXPECT_TRUE(session_.foundCopies[2].restored);
  // The second restore went on the first: its undo brings back the newest copy's value, not the file's.
  UndoStep(session_.history, session_.units);
  EXPECT_EQ(CostOf(4), 66);
  EXPECT_EQ(CostOf(8), UnitAt(loaded_, 8).Stats.Cost);
  EXPECT_TRUE(session_.history.ModifiedFlag);
  UndoStep(session_.history, session_.units);
  EXPECT_FALSE(session_.history.ModifiedFlag);
}

TEST_F(RestoreWindowTest, AFileChangedSinceTheCopyIsMergedAndKeepsWhatOnlyTheOtherProgramChanged) {
  Rescue([](UnitTable& units) { UnitAt(units, 4).Stats.Cost = 77; });
  // Another program changed units 2 and 4 in place after the copy was written.
  UnitTable changed = loaded_;
  UnitAt(changed, 2).Stats.Cost = 55;
  UnitAt(changed, 4).Stats.Cost = 56;
  disk_->Rewrite(kFile, original_.substr(0, RecordOffset(1)) + RecordBytes(changed));
  Load();
  FindCopies();
  ASSERT_FALSE(Offer({}));
  EXPECT_EQ(Row(25).substr(0, 42), "1 unit differs from the file as it is now.");
  ASSERT_TRUE(Offer({Typed('R')}));
  EXPECT_EQ(CostOf(2), 55);  // the other program's change is kept
  EXPECT_EQ(CostOf(4), 77);
  EXPECT_EQ(ChangedUnitCount(session_.history), 1);
  UndoStep(session_.history, session_.units);
  EXPECT_TRUE(RecordBytes(session_.units) == RecordBytes(changed));
}

TEST_F(RestoreWindowTest, ACopyThatCannotBeRestoredSaysWhyAndOffersKeepOrDelete) {
  const std::string copy = std::string(kFile) + ".unsaved";
  disk_->Put(copy, MakeEquipmentFile({.unitCount = 29, .seed = 6}), 0600);
  FindCopies();
  ASSERT_FALSE(Offer({}));
  EXPECT_EQ(Row(25).substr(0, 54), "It cannot be restored: it holds 29 units, the file 30.");
  EXPECT_EQ(screen_.TextAt(29, 11, 60).find("Restore"), std::string::npos);
  EXPECT_EQ(screen_.TextAt(29, 28, 22), "Keep            Delete");
  EXPECT_EQ(Colours({28, 44}), (std::vector<int>{14, 15}));
  EXPECT_EQ(keyLine_.substr(0, 51), "k/d keep/delete  Left/Right choose  Enter answer  E");
  // r and R do nothing here; Enter keeps.
  ASSERT_TRUE(Offer({Typed('r'), Typed('R'), keys::Enter}));
  EXPECT_FALSE(session_.history.ModifiedFlag);
  EXPECT_TRUE(disk_->Has(copy));
  ASSERT_TRUE(Offer({keys::Right, keys::Enter, keys::Left, keys::Enter}));
  EXPECT_FALSE(disk_->Has(copy));
  EXPECT_TRUE(session_.foundCopies.empty());
}

TEST_F(RestoreWindowTest, DeleteAsksFirstAndEscapeKeeps) {
  const std::string copy = Rescue([](UnitTable& units) { UnitAt(units, 5).Stats.Cost = 91; });
  FindCopies();
  ASSERT_FALSE(Offer({Typed('d')}));
  EXPECT_EQ(screen_.TextAt(24, 35, 12), "Delete copy?");
  EXPECT_EQ(screen_.ForegroundAt(27, 37), 15);
  EXPECT_EQ(screen_.ForegroundAt(27, 43), 14);  // No first
  // No, or Escape, asks about the same copy again.
  ASSERT_FALSE(Offer({Typed('d'), keys::Enter}));
  EXPECT_EQ(Row(20).substr(0, 46), "Unsaved changes of an earlier run were kept in");
  ASSERT_FALSE(Offer({Typed('d'), keys::Escape}));
  EXPECT_EQ(Row(22).substr(0, copy.size()), copy);
  EXPECT_TRUE(disk_->Has(copy));
  // Escape keeps: nothing changes, and the copy is named at the end.
  ASSERT_TRUE(Offer({keys::Escape}));
  EXPECT_FALSE(session_.history.ModifiedFlag);
  EXPECT_TRUE(disk_->Has(copy));
  EXPECT_EQ(FoundCopyNotes(session_), std::vector<std::string>{"kestedit: a rescue copy of unsaved changes to " +
                                                               std::string(kFile) + " from an earlier run is kept in " +
                                                               copy});
  // Yes removes it, and it is named no more.
  ASSERT_TRUE(Offer({Typed('D'), keys::Left, keys::Enter}));
  EXPECT_FALSE(disk_->Has(copy));
  EXPECT_TRUE(FoundCopyNotes(session_).empty());
  EXPECT_TRUE(disk_->Bytes(kFile) == original_);
}

TEST_F(RestoreWindowTest, ARestoredCopyGoesOnlyOnceASaveHasWrittenIt) {
  const std::string copy = Rescue([](UnitTable& units) { UnitAt(units, 5).Stats.Cost = 91; });
  std::string saved = original_;
  saved[RecordOffset(5) + 41] = 91;
  FindCopies();
  // Restored, then left without saving: the file and the copy stay as they were.
  ASSERT_TRUE(Program({Typed(' '), Typed('r'), keys::Escape, keys::Right, keys::Enter, keys::Enter}));
  EXPECT_TRUE(disk_->Bytes(kFile) == original_);
  EXPECT_TRUE(disk_->Has(copy));
  EXPECT_EQ(FoundCopyNotes(session_).size(), 1u);
  // Restored and saved: the file holds the copy's units and the copy is gone.
  Load();
  FindCopies();
  ASSERT_TRUE(Program({Typed(' '), Typed('r'), keys::Escape, keys::Enter, keys::Enter}));
  EXPECT_TRUE(disk_->Bytes(kFile) == saved);
  EXPECT_EQ(disk_->Names(), std::vector<std::string>{kFile});
  EXPECT_TRUE(FoundCopyNotes(session_).empty());
}

TEST_F(RestoreWindowTest, ARestoreUndoneBeforeASaveKeepsItsCopy) {
  const std::string copy = Rescue([](UnitTable& units) { UnitAt(units, 5).Stats.Cost = 91; });
  FindCopies();
  ASSERT_TRUE(Offer({Typed('r')}));
  UndoStep(session_.history, session_.units);
  UnitAt(session_.units, 6).Stats.Cost = 12;  // another change, saved
  RecordChange(session_.history, 6, BuildRecord(UnitAt(loaded_, 6)), BuildRecord(UnitAt(session_.units, 6)));
  RemoveSavedRestores(session_);
  EXPECT_TRUE(disk_->Has(copy));
  EXPECT_EQ(session_.foundCopies.size(), 1u);
  // Redone, the save holds it: the copy goes.
  RedoStep(session_.history, session_.units);
  UndoStep(session_.history, session_.units);
  RestoreFoundCopy(session_, session_.foundCopies[0]);
  RemoveSavedRestores(session_);
  EXPECT_FALSE(disk_->Has(copy));
  EXPECT_TRUE(session_.foundCopies.empty());
}

TEST_F(RestoreWindowTest, AJournalSaysHowManyFieldsAnotherProgramChangedToo) {
  session_.foundCopies = {{.copy = {.kind = KeptCopy::Kind::Journal, .path = "/games/UNITS.EQP.journal",
                                    .changes = {{.unit = 3}}, .bothChanged = {{.unit = 3, .field = "Cost"}, {.unit = 3, .field = "Speed"}}}}};
  ASSERT_FALSE(Offer({}));
  EXPECT_EQ(Row(20).substr(0, 52), "Unsaved changes of an earlier run were journalled in");
  EXPECT_EQ(Row(25), "1 unit differs from the file as it is now. 2 fields were    ");
  EXPECT_EQ(Row(26).substr(0, 57), "changed by another program too; the journal's values were");
  EXPECT_EQ(Row(27).substr(0, 7), "taken. ");
}

TEST_F(RestoreWindowTest, F1NamesTheWindowsKeys) {
  Rescue([](UnitTable& units) { UnitAt(units, 5).Stats.Cost = 91; });
  FindCopies();
  ASSERT_FALSE(Offer({keys::F1}));
  const std::string help = screen_.Dump();
  for (const char* line : {"r/k/d       restore/keep/delete", "Left/Right  choose", "Enter       answer",
                           "Esc         keep", "Any key closes this window."}) {
    EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
  }
  // The reduction's letters are not told: here K and R are answers.
  EXPECT_EQ(help.find("H P K M R"), std::string::npos);
  ASSERT_TRUE(Offer({keys::F1, Typed('k'), Typed('k')}));  // the first k closes the help
  EXPECT_TRUE(disk_->Has(session_.foundCopies[0].copy.path));
}

}  // namespace
}  // namespace kest
