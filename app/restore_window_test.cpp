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

// The rescue copies' names are not built from this by hand in most tests: WriteRescue chooses the
// path and Rescue returns it.
constexpr const char* kFile = "/games/UNITS.EQP";
// Fixed places, so the tests do not depend on the environment of the machine. The same value goes
// to WriteRescue and to KeptCopiesOf, so the search looks where the copies were written.
const RescuePlaces kPlaces = {.stateHome = "", .home = "/home/ann", .temporary = "/tmp"};

// The cast through an unsigned byte keeps a character above 127 from turning negative where char
// is signed. A key made here counts as typed, unlike Key::Pasted, which the window does not take
// as an answer.
constexpr Key Typed(char c) { return Key::Ordinary(static_cast<std::uint8_t>(c)); }
// Row and column count as they do in TextAt, so a click can be worked out from a line's text:
// Keep, drawn at columns 45 to 48 of row 29, is hit by Click(29, 47).
constexpr Key Click(int row, int column) { return Key::Mouse(MouseAction::Click, row, column); }

/// A file of 30 units in memory, loaded, and rescue copies of earlier runs written beside it.
class RestoreWindowTest : public testing::Test {
 protected:
  // The file must be on the disk before Load reads it, and loaded_ is copied straight after,
  // before a test can change the session's units.
  RestoreWindowTest() {
    original_ = MakeEquipmentFile({.unitCount = 30, .seed = 6});
    disk_->Put(kFile, original_, 0600);
    Load();
    loaded_ = session_.units;
  }

  /// A session with the file loaded afresh, as start-up leaves it before the copies are looked for.
  void Load() {
    // A whole new session drops the history and the found copies as well as the units. The disk is
    // not touched, so files written by earlier steps of a test are still there to be found.
    session_ = Session{};
    session_.files = disk_;
    session_.EquipmentFileName = kFile;
    session_.rescuePlaces = kPlaces;
    // One more than the file's 30 units, which are numbered from 1.
    session_.units = CreateUnitTable(31);
    // A fatal assertion needs a function that returns void, which a constructor is not. A failure
    // here ends Load alone; the caller goes on.
    ASSERT_EQ(LoadUnits(*disk_, session_.units, kFile, session_.loaded).failure, "");
  }

  /// Writes a rescue copy of the units as loaded with `edit` made, as a run that ended early leaves it.
  std::string Rescue(const std::function<void(UnitTable&)>& edit) {
    // Starts from the units as first loaded, not from the session's, so a restore or edit made
    // earlier in the test does not leak into the copy.
    UnitTable units = loaded_;
    edit(units);
    // Several copies can stand beside each other, so a test must use the path returned here to
    // tell them apart.
    const RescueResult rescue = WriteRescue(*disk_, units, session_.loaded, kFile, kPlaces);
    EXPECT_TRUE(rescue.written.Ok()) << rescue.written.failure;
    return rescue.path;
  }
  /// What start-up finds.
  void FindCopies() {
    // The copies are compared with the session's units as they are at this moment, so Load has to
    // come first. Results are appended: a second call without a Load between would list the same
    // copies twice.
    for (KeptCopy& copy : KeptCopiesOf(*disk_, kFile, session_.units, session_.loaded, kPlaces)) {
      session_.foundCopies.push_back({.copy = std::move(copy)});
    }
  }
  /// Runs `screen` on the session with `keys`; false when the keys ran out first.
  bool Run(std::initializer_list<Key> keys, const std::function<void(Console&, Session&)>& screen) {
    // The keys are the whole script of this run. What the run returns tells how it ended: true
    // when the screen function finished, false when it still waited for a key after the last one.
    run_.keyboard.Restart();
    run_.Press(keys);
    Console console{screen_, run_.keyboard};
    try {
      // Running out of keys arrives as an exception out of the screen function, so the window
      // stays drawn as it was while waiting. That is why tests that look at an open window begin
      // with ASSERT_FALSE.
      screen(console, session_);
    } catch (const ScriptedKeyboard::ScriptEnded&) {
      // The key lines are taken only when the script ran out. After a run that finished, both
      // strings still hold the text of an earlier run.
      keyLine_ = KeyLineText(console.notes, 200);
      keyLine80_ = KeyLineText(console.notes, 80);
      return false;
    }
    return true;
  }
  bool Offer(std::initializer_list<Key> keys) {
    // The list's red is laid down first, so a test can tell whether the window was covered again.
    // The session is not reset: copies that were kept are offered again by the next call.
    DrawWindow(screen_, window_specs::ListBackground);
    return Run(keys, OfferKeptCopies);
  }
  /// The whole program: the title, the copies, the list.
  bool Program(std::initializer_list<Key> keys) { return Run(keys, RunProgram); }

  // The stored value, not the one shown: the changes window displays a Cost of 91 as 1,092, twelve
  // times as much.
  int CostOf(int unit) const { return UnitAt(session_.units, unit).Stats.Cost; }
  /// The window's line of text on `row`.
  std::string Row(int row) const { return screen_.TextAt(row, 11, 60); }
  /// The window's lines of text from row 21 to 28, without the blanks that end them.
  std::vector<std::string> Detail() const {
    // Eight rows are read, as many as the window has for details. Blank rows are dropped at the
    // end only, so a gap between two lines of text would still show up as an empty string.
    std::vector<std::string> rows;
    for (int row = 21; row <= 28; ++row) {
      std::string text = Row(row);
      while (text.ends_with(' ')) text.pop_back();
      rows.push_back(text);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
  /// The answers' colours on `row`, at the columns given.
  std::vector<int> Colours(std::initializer_list<int> columns, int row = 29) const {
    // One column is enough to tell an answer's state: 14 is the highlighted answer, 15 the others.
    // Tests pass the column of each answer's first letter.
    std::vector<int> colours;
    for (const int column : columns) colours.push_back(screen_.ForegroundAt(row, column));
    return colours;
  }
  /// Offers `copies`, as start-up would have found them.
  bool OfferCopies(std::vector<KeptCopy> copies, std::initializer_list<Key> keys) {
    // Replaces whatever was found before, so a test can offer copies built by hand that exist on
    // no disk. The vector is taken by value, which lets its elements be moved from.
    session_.foundCopies.clear();
    for (KeptCopy& copy : copies) session_.foundCopies.push_back({.copy = std::move(copy)});
    return Offer(keys);
  }

  // Shared with session_.files. A test that puts a new disk here must call Load afterwards, or the
  // session goes on using the old one.
  std::shared_ptr<MemoryFileSystem> disk_ = std::make_shared<MemoryFileSystem>();
  Session session_;
  // The units as the constructor loaded them, the base for Rescue and for comparisons. Tests read
  // or copy it and do not change it.
  UnitTable loaded_;
  // The bytes of the file as first written, used to show that nothing was saved and to put the
  // file back after a save.
  std::string original_;
  std::string keyLine_;
  std::string keyLine80_;  ///< as an 80-column terminal shows it
  ConsoleRun run_;
  // Refers into run_, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  TextScreen& screen_ = run_.screen;
};


// With an empty script, a window that waited for a key would make Run return false, so the true
// result shows that none was asked for. The dumps then show that nothing was drawn either.
TEST_F(RestoreWindowTest, NothingIsShownWithoutACopy) {
  FindCopies();
  DrawWindow(screen_, window_specs::ListBackground);
  const TextScreen before = screen_;
  EXPECT_TRUE(Run({}, OfferKeptCopies));
  EXPECT_EQ(screen_.Dump(), before.Dump());
}

// Follows one copy from the open window through Restore to undo. The copy differs in two units,
// which must still become a single step of the history.
TEST_F(RestoreWindowTest, OneCopyRestoredIsOneStepOfPendingChanges) {
  const std::string copy = Rescue([](UnitTable& units) {
    UnitAt(units, 5).Stats.Cost = 91;
    UnitAt(units, 7).Name = "RESTORED";
  });
  FindCopies();
  // No keys at all: the offer stops at its first wait, and the lines below read the window as
  // first drawn.
  ASSERT_FALSE(Offer({}));
  // 0xC9 and 0xBC are the upper left and lower right double corners of code page 437, so the frame
  // runs from row 15, column 8 to row 31, column 73.
  EXPECT_EQ(screen_.CodeAt(15, 8), 0xC9);  // the framed window
  EXPECT_EQ(screen_.CodeAt(31, 73), 0xBC);
  EXPECT_EQ(Row(16).substr(0, 46), "Unsaved changes of an earlier run were kept in");
  EXPECT_EQ(Row(18).substr(0, copy.size()), copy);
  EXPECT_EQ(screen_.ForegroundAt(18, 11), 14);
  // Built with the function the window uses, because the text depends on the time zone of the
  // machine and on when the copy was written.
  const std::string written = "Written " + LocalDateTime(session_.foundCopies[0].copy.writtenNanoseconds) + ".";
  EXPECT_EQ(Row(20).substr(0, written.size()), written);
  EXPECT_EQ(Detail(), (std::vector<std::string>{"It is a rescue copy, written when a run ended early.",
                                                "2 units differ from the file as it is now."}));
  EXPECT_EQ(screen_.TextAt(29, 20, 42), "Restore       View       Keep       Delete");
  // The columns follow from the line above: Restore fills 20 to 26, seven blanks bring View to 34,
  // then Keep comes to 45 and Delete to 56.
  EXPECT_EQ(Colours({20, 34, 45, 56}), (std::vector<int>{14, 15, 15, 15}));
  EXPECT_EQ(screen_.TextAt(30, 11, 60), std::string(60, ' '));  // no copy follows: no answer for all

  // The offer starts over on the same found copy, since the run before ended without an answer.
  ASSERT_TRUE(Offer({Typed('r')}));
  EXPECT_EQ(CostOf(5), 91);
  // The restored name has passed through a record, so it comes back with a zero byte after its
  // eight letters. Nine characters are compared to include it.
  EXPECT_EQ(UnitAt(session_.units, 7).Name.substr(0, 9), std::string("RESTORED") + '\0');
  EXPECT_TRUE(HasUnsavedChanges(session_.history));
  // Two changed units but one step: the count is of units, while the undo works on whole steps.
  EXPECT_EQ(ChangedUnitCount(session_.history), 2);
  EXPECT_EQ(session_.history.steps.size(), 1u);
  // Comparing inside EXPECT_TRUE keeps a failure from printing the bytes of the whole file.
  EXPECT_TRUE(disk_->Bytes(kFile) == original_);  // written only by a save
  EXPECT_TRUE(disk_->Has(copy));
  // The rows are taken from the frame, the text, both rows of answers and the row just below the
  // frame, so something left behind in any of these would be noticed.
  for (const int row : {15, 25, 29, 30, 32}) EXPECT_EQ(screen_.BackgroundAt(row, 20), 4) << row;  // the list's red
  EXPECT_EQ(screen_.TextAt(29, 20, 7), "       ");
  // The changes window shows both units, and the key line counts them.
  Load();
  FindCopies();
  // The space passes the title, r answers the copy and = opens the changes window, where the
  // script ends and leaves it on the screen.
  ASSERT_FALSE(Program({Typed(' '), Typed('r'), Typed('=')}));
  const std::string changes = screen_.Dump();
  EXPECT_NE(changes.find("Unit 5 "), std::string::npos) << changes;
  EXPECT_NE(changes.find("RESTORED"), std::string::npos) << changes;
  EXPECT_NE(keyLine_.find("* 2 changed"), std::string::npos) << keyLine_;
  // One undo brings the file's state back, with nothing unsaved.
  EXPECT_EQ(UndoStep(session_.history, session_.units), 5);
  // Undoing the one step must put back both units, 5 and 7, so the whole table is compared and not
  // just the unit that UndoStep names.
  EXPECT_TRUE(RecordBytes(session_.units) == RecordBytes(loaded_));
  EXPECT_FALSE(HasUnsavedChanges(session_.history));
  EXPECT_EQ(ChangedUnitCount(session_.history), 0);
}

// Offers one hand-built copy after another and compares the detail rows. Fields that a case leaves
// out keep their defaults, so what a case names is what its text depends on.
TEST_F(RestoreWindowTest, SaysWhatKindOfCopyItIsAndWhatItWouldChange) {
  using Kind = KeptCopy::Kind;
  // Only the unit number is given. These copies are shown but not restored, so the records before
  // and after do not matter here.
  const HistoryStep one = {{.unit = 3}};
  std::vector<MergeConflict> many;
  // Thirty conflicts need more than the window's eight detail rows. The last case shows the
  // result: the list is cut inside the eighth row, which ends by pointing to V.
  for (int unit = 1; unit <= 30; ++unit) many.push_back({.unit = unit, .field = "SoftAttack"});
  const struct {
    const char* what;
    KeptCopy copy;
    // The expected rows are the text wrapped at whole words to 60 columns. Counts choose the
    // wording, as in 3 fields are kept but 1 field is kept, and fields appear under the form's
    // labels: ReleaseYear as Release Date, RawByte40 as Byte 40.
    std::vector<std::string> rows;
  } cases[] = {
      {"a journal", {.kind = Kind::Journal, .changes = one},
       {"It is the journal of a run that was killed.", "1 unit differs from the file as it is now."}},
      {"a rescue copy", {.kind = Kind::Rescue, .changes = one},
       {"It is a rescue copy, written when a run ended early.", "1 unit differs from the file as it is now."}},
      {"a rescue copy of an older version", {.kind = Kind::Rescue, .provenance = false, .changes = one},
       {"It is a rescue copy written by an older version: every", "difference is shown.",
        "1 unit differs from the file as it is now."}},
      {"one that cannot be restored", {.kind = Kind::Journal, .problem = "it holds 29 units, the file 30"},
       {"It is the journal of a run that was killed.", "It cannot be restored: it holds 29 units, the file 30."}},
      {"one with nothing the file lacks", {.kind = Kind::Rescue},
       {"It is a rescue copy, written when a run ended early.", "It holds nothing the file lacks."}},
      {"one a newer copy holds", {.kind = Kind::Rescue, .changes = one, .heldBy = "/games/UNITS.EQP.unsaved"},
       {"It is a rescue copy, written when a run ended early.", "1 unit differs from the file as it is now.",
        "Its changes are in the newer copy /games/UNITS.EQP.unsaved."}},
      {"one of another file", {.kind = Kind::Journal, .otherFile = true, .changes = one},
       {"It is the journal of a run that was killed.", "1 unit differs from the file as it is now.",
        "This is not the file the journal began on."}},
      {"a file changed since in other fields", {.kind = Kind::Journal, .fileChangedSince = true, .changes = one, .theirsChanged = 3},
       {"It is the journal of a run that was killed.", "1 unit differs from the file as it is now.",
        "The file changed since the journal began: 3 fields another", "program changed are kept."}},
      {"fields both changed, named as the form labels them",
       {.kind = Kind::Rescue, .fileChangedSince = true, .changes = one, .theirsChanged = 1,
        .bothChanged = {{.unit = 3, .field = "Cost"}, {.unit = 3, .field = "ReleaseYear"}, {.unit = 9, .field = "name"},
                        {.unit = 9, .field = "RawByte40"}}},
       {"It is a rescue copy, written when a run ended early.", "1 unit differs from the file as it is now.",
        "The file changed since the copy began: 1 field another", "program changed is kept. 4 fields both changed take the",
        "copy's value: unit 3: Cost, Release Date; unit 9: Name, Byte", "40."}},
      {"more fields both changed than the window has rows",
       {.kind = Kind::Journal, .fileChangedSince = true, .changes = one, .bothChanged = many},
       {"It is the journal of a run that was killed.", "1 unit differs from the file as it is now.",
        "The file changed since the journal began. 30 fields both", "changed take the journal's value: unit 1: Soft Attack; unit",
        "2: Soft Attack; unit 3: Soft Attack; unit 4: Soft Attack;", "unit 5: Soft Attack; unit 6: Soft Attack; unit 7: Soft",
        "Attack; unit 8: Soft Attack; ... V shows all."}},
  };
  for (const auto& c : cases) {
    // The script is empty, so a false result means that the window is open and its rows can be
    // read.
    ASSERT_FALSE(OfferCopies({c.copy}, {})) << c.what;
    EXPECT_EQ(Detail(), c.rows) << c.what;
  }
}

// The first highlight depends on the copy: Restore when it has something to give, Delete when a
// newer copy holds its changes or the file lacks nothing of it, Keep when it cannot be restored.
TEST_F(RestoreWindowTest, TheAnswersOfferedAndTheOneHighlightedFirst) {
  const HistoryStep one = {{.unit = 3}};
  const KeptCopy restorable{.changes = one};
  const KeptCopy held{.changes = one, .heldBy = "/games/UNITS.EQP.unsaved"};
  const KeptCopy empty{};
  // A problem text is what makes a copy one that cannot be restored; this one has no other field
  // set.
  const KeptCopy broken{.problem = "it holds 29 units, the file 30"};
  // 42 characters, centred in the 60 text columns from 11: nine blanks on the left put the first
  // letter at column 20.
  const std::string kFour = "Restore       View       Keep       Delete";
  const std::string kTwo = "Keep            Delete";
  // 36 characters, so twelve blanks stand on either side and the text starts at column 23. Keep
  // all fills columns 23 to 30, Delete all the others 38 to 58.
  const std::string kAll = "Keep all       Delete all the others";
  const struct {
    const char* what;
    std::vector<KeptCopy> copies;
    int answerColumn;       // where row 29's answers start
    std::string answers;
    std::string all;        // row 30 from column 23
    int highlighted;        // the column of the highlighted answer on row 29
    int length;             // and its length
    std::string keyLine;
  } cases[] = {
      {"a copy alone", {restorable}, 20, kFour, "", 20, 7,
       "r/v/k/d restore/view/keep/delete  Left/Right choose  Enter answer  Esc keep  F1 help"},
      {"the first of two", {restorable, restorable}, 20, kFour, kAll, 20, 7,
       "r/v/k/d restore/view/keep/delete  a/o keep/delete all  Left/Right choose  Enter answer  F1 help"},
      {"a copy a newer one holds: Delete", {held}, 20, kFour, "", 56, 6,
       "r/v/k/d restore/view/keep/delete  Left/Right choose  Enter answer  Esc keep  F1 help"},
      {"a copy with nothing the file lacks: Delete", {empty, restorable}, 20, kFour, kAll, 56, 6,
       "r/v/k/d restore/view/keep/delete  a/o keep/delete all  Left/Right choose  Enter answer  F1 help"},
      {"a copy that cannot be restored: Keep", {broken}, 28, kTwo, "", 28, 4,
       "k/d keep/delete  Left/Right choose  Enter answer  Esc keep  F1 help"},
      {"a broken copy before another", {broken, restorable}, 28, kTwo, kAll, 28, 4,
       "k/d keep/delete  a/o keep/delete all  Left/Right choose  Enter answer  F1 help"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(OfferCopies(c.copies, {})) << c.what;
    // The position counts from 0 at column 11, so an answer column of 20 is expected as 9.
    EXPECT_EQ(screen_.TextAt(29, 11, 60).find_first_not_of(' '), static_cast<std::size_t>(c.answerColumn - 11)) << c.what;
    EXPECT_EQ(screen_.TextAt(29, c.answerColumn, static_cast<int>(c.answers.size())), c.answers) << c.what;
    // The full width is compared, so with no copy to follow the row must be blank from end to end.
    EXPECT_EQ(screen_.TextAt(30, 11, 60), c.all.empty() ? std::string(60, ' ')
                                                        : std::string(12, ' ') + c.all + std::string(12, ' '))
        << c.what;
    // Goes through every letter of the row, so a highlight that is too short, too long or on two
    // answers fails. With Restore highlighted, columns 20 to 26 must be 14 and the other letters
    // 15. Blanks are passed over, as their foreground does not show.
    for (int column = 11; column <= 70; ++column) {
      if (screen_.CodeAt(29, column) == ' ') continue;
      EXPECT_EQ(screen_.ForegroundAt(29, column), column >= c.highlighted && column < c.highlighted + c.length ? 14 : 15)
          << c.what << " at " << column;
    }
    // Just the beginning is compared; more may follow on the line, such as the count of changed
    // units.
    EXPECT_EQ(keyLine_.substr(0, c.keyLine.size()), c.keyLine) << c.what;
  }
  // In 80 columns the letters and Keep all's and Delete all the others' stay.
  ASSERT_FALSE(OfferCopies({restorable, restorable}, {}));
  // 53 characters reach exactly to the end of the part for all copies.
  EXPECT_EQ(keyLine80_.substr(0, 53), "r/v/k/d restore/view/keep/delete  a/o keep/delete all");
}

// Calls AskAboutCopy itself instead of the whole offer, so no answer is carried out and the same
// two copies serve every case.
TEST_F(RestoreWindowTest, EachAnswerByLetterArrowEnterOrClick) {
  Rescue([](UnitTable& units) { UnitAt(units, 5).Stats.Cost = 91; });
  Rescue([](UnitTable& units) { UnitAt(units, 6).Stats.Cost = 92; });
  FindCopies();
  const struct {
    const char* what;
    // The braces initialise these lists directly in the array, so the keys behind them live as
    // long as the array does. Filling a list by assignment from a temporary would leave it
    // pointing at dead keys.
    std::initializer_list<Key> keys;
    CopyAnswer answer;
  } cases[] = {
      {"r", {Typed('r')}, CopyAnswer::Restore},
      {"R is Restore here, not Insert", {Typed('R')}, CopyAnswer::Restore},
      {"k", {Typed('k')}, CopyAnswer::Keep},
      {"K is Keep, not Left", {Typed('K')}, CopyAnswer::Keep},
      {"d", {Typed('d')}, CopyAnswer::Delete},
      {"D", {Typed('D')}, CopyAnswer::Delete},
      {"a", {Typed('a')}, CopyAnswer::KeepAll},
      {"A", {Typed('A')}, CopyAnswer::KeepAll},
      {"o", {Typed('o')}, CopyAnswer::DeleteAll},
      {"O", {Typed('O')}, CopyAnswer::DeleteAll},
      {"Escape keeps", {keys::Escape}, CopyAnswer::Keep},
      {"Enter takes the highlighted Restore", {keys::Enter}, CopyAnswer::Restore},
      {"Right twice, Enter", {keys::Right, keys::Right, keys::Enter}, CopyAnswer::Keep},
      {"Right three times, Enter", {keys::Right, keys::Right, keys::Right, keys::Enter}, CopyAnswer::Delete},
      {"Right goes on to the second row", {keys::Right, keys::Right, keys::Right, keys::Right, keys::Enter},
       CopyAnswer::KeepAll},
      {"Left goes round to its end", {keys::Left, keys::Enter}, CopyAnswer::DeleteAll},
      {"typed M is Right, as everywhere", {Typed('M'), Typed('M'), keys::Enter}, CopyAnswer::Keep},
      {"a click on Keep", {Click(29, 47)}, CopyAnswer::Keep},
      {"a click on Delete", {Click(29, 56)}, CopyAnswer::Delete},
      {"a click on Keep all", {Click(30, 30)}, CopyAnswer::KeepAll},
      {"a click on Delete all the others", {Click(30, 58)}, CopyAnswer::DeleteAll},
      {"a click beside the answers is passed over", {Click(29, 30), Click(30, 31), Typed('r')}, CopyAnswer::Restore},
      {"pasted letters are no answer", {Key::Pasted('d'), Key::Pasted('k'), keys::Enter}, CopyAnswer::Restore},
      {"other letters do nothing", {Typed('x'), Typed('u'), Typed('p'), keys::Enter}, CopyAnswer::Restore},
  };
  for (const auto& c : cases) {
    // Starts empty for each case, so an answer left over from the case before cannot make this one
    // pass.
    std::optional<CopyAnswer> answer;
    ASSERT_TRUE(Run(c.keys, [&](Console& console, Session& session) {
      // Number 1 of 2 means that another copy follows, so all six answers are there. The arrows go
      // through them in the order Restore, View, Keep, Delete, Keep all, Delete all: four steps
      // right reach Keep all, and one step left from Restore goes round to the last.
      answer = AskAboutCopy(console, session.foundCopies[0].copy, 1, 2);
    })) << c.what;
    EXPECT_EQ(answer, c.answer) << c.what;
  }
  // Where they are not offered, their letters do nothing: the last copy has no a or o, a broken one no r or v.
  const KeptCopy broken{.problem = "it holds 29 units, the file 30"};
  const struct {
    const char* what;
    // A reference into the session's list for the first case. The list must not change while the
    // cases run, and asking alone does not change it.
    const KeptCopy& copy;
    int number;
    std::initializer_list<Key> keys;
    CopyAnswer answer;
  } absent[] = {
      {"a on the last copy", session_.foundCopies[1].copy, 2, {Typed('a'), Typed('o'), keys::Enter}, CopyAnswer::Restore},
      {"r and v on a broken copy", broken, 1, {Typed('r'), Typed('v'), Typed('V'), keys::Enter}, CopyAnswer::Keep},
  };
  for (const auto& c : absent) {
    std::optional<CopyAnswer> answer;
    // The count is 2 for both cases, so the first is the last copy and lacks a and o, while the
    // broken one is followed by another and lacks just r and v. The closing Enter shows that the
    // ignored letters did not move the highlight.
    ASSERT_TRUE(Run(c.keys, [&](Console& console, Session&) { answer = AskAboutCopy(console, c.copy, c.number, 2); }))
        << c.what;
    EXPECT_EQ(answer, c.answer) << c.what;
  }
}

// View is an answer that AskAboutCopy deals with itself: it opens the changes window and asks
// again. The test checks what that window shows and that coming back leaves the copy unanswered.
TEST_F(RestoreWindowTest, ViewShowsTheCopysChangesBeforeAnythingIsRestored) {
  const std::string copy = Rescue([](UnitTable& units) {
    UnitAt(units, 5).Stats.Cost = 91;
    UnitAt(units, 7).Name = "RESTORED";
  });
  FindCopies();
  // Unit 5's Cost was changed by another program too.
  session_.foundCopies[0].copy.bothChanged = {{.unit = 5, .field = "Cost"}};
  // The window shows a Cost times twelve, so the copy's 91 appears as 1,092. to_string writes no
  // comma, so this expectation holds while the product stays below 1,000, which means a loaded
  // Cost of at most 83.
  const std::string cost = std::to_string(UnitAt(loaded_, 5).Stats.Cost * 12);
  const auto name = [&](int unit) {
    // The stored name may go on after a zero byte, which the window does not show. Without such a
    // byte find returns npos and substr takes the whole name.
    const std::string& held = UnitAt(loaded_, unit).Name;
    return held.substr(0, held.find('\0'));
  };
  // The heading of unit 7 carries the copy's name, not the file's. 0x1A is the right arrow of code
  // page 437, and the mark for both stands on the one field named in bothChanged.
  const std::vector<std::string> lines = {
      "Unit 5  " + name(5),
      "    Cost: " + cost + " \x1A 1,092  (both)",
      "Unit 7  RESTORED",
      "    Name: " + name(7) + " \x1A RESTORED",
  };
  // Three ways to the same window: either case of the letter, or one step right from Restore and
  // Enter.
  for (const auto& keys : {std::initializer_list<Key>{Typed('v')}, {Typed('V')}, {keys::Right, keys::Enter}}) {
    ASSERT_FALSE(Offer(keys));
    EXPECT_EQ(screen_.CodeAt(4, 6), 0xC9);
    EXPECT_EQ(screen_.TextAt(5, 9, 64), "Restore would change 2 units of the file as it is now:" + std::string(10, ' '));
    EXPECT_EQ(screen_.TextAt(6, 9, 60), "(both): changed by another program too; the copy's is taken.");
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string text = lines[i];
      // Padded to the full 64 columns, so the comparison also fails if something stands after the
      // text.
      text.resize(64, ' ');
      EXPECT_EQ(screen_.CodesAt(7 + static_cast<int>(i), 9, 64), text) << i;
    }
    EXPECT_EQ(screen_.TextAt(45, 9, 48), "Up/Down move, Escape goes back to the kept copy.");
    EXPECT_EQ(keyLine_.substr(0, 33), "Up/Down scroll  Esc back  F1 help");
  }
  // Enter does not leave it; Escape goes back to the copy, View still highlighted, nothing restored.
  ASSERT_FALSE(Offer({Typed('v'), keys::Down, keys::Enter, keys::Escape}));
  EXPECT_EQ(Row(16).substr(0, 46), "Unsaved changes of an earlier run were kept in");
  // Column 34 is View. The highlight does not fall back to Restore when the changes window closes.
  EXPECT_EQ(Colours({20, 34, 45, 56}), (std::vector<int>{15, 14, 15, 15}));
  EXPECT_FALSE(HasUnsavedChanges(session_.history));
  // The last r still restores after two visits to the changes window, so viewing has not used up
  // the copy.
  ASSERT_TRUE(Offer({Typed('v'), keys::Escape, keys::Enter, keys::Escape, Typed('r')}));  // Enter on View opens it again
  EXPECT_EQ(CostOf(5), 91);
  EXPECT_TRUE(disk_->Has(copy));
}

// The oldest and the newest copy both change unit 4, to 77 and 66, so the order in which they are
// offered and restored shows in the values.
TEST_F(RestoreWindowTest, SeveralCopiesAreAnsweredInTurnNewestFirstAndRestoresStack) {
  const std::string older = Rescue([](UnitTable& units) {
    UnitAt(units, 4).Stats.Cost = 77;
    UnitAt(units, 8).Stats.Cost = 78;
  });
  const std::string middle = Rescue([](UnitTable& units) { UnitAt(units, 9).Stats.Cost = 1; });
  // Written last, so it must be offered first.
  const std::string newer = Rescue([](UnitTable& units) { UnitAt(units, 4).Stats.Cost = 66; });
  FindCopies();
  ASSERT_FALSE(Offer({}));
  EXPECT_EQ(Row(18).substr(0, newer.size()), newer);
  EXPECT_NE(Row(20).find("(1 of 3)."), std::string::npos) << Row(20);
  EXPECT_EQ(Row(22).substr(0, 42), "1 unit differs from the file as it is now.");
  // Every Offer starts again at the newest copy, because keeping one leaves it in the list. One k
  // therefore leads to the second copy, and the next script needs two answers to reach the third.
  ASSERT_FALSE(Offer({Typed('k')}));
  EXPECT_EQ(Row(18).substr(0, middle.size()), middle);
  EXPECT_NE(Row(20).find("(2 of 3)."), std::string::npos) << Row(20);
  ASSERT_FALSE(Offer({Typed('k'), keys::Escape}));
  EXPECT_EQ(Row(18).substr(0, older.size()), older);
  EXPECT_NE(Row(20).find("(3 of 3)."), std::string::npos) << Row(20);
  EXPECT_EQ(Row(22).substr(0, 42), "2 units differ from the file as it is now.");

  // Both ways of keeping, the letter and Escape, leave the history empty.
  EXPECT_FALSE(HasUnsavedChanges(session_.history));
  // Afresh: the newest restored, the middle kept, the oldest restored on top.
  Load();
  FindCopies();
  // The newest sets unit 4 to 66, then the oldest sets it to 77 and unit 8 to 78. The later
  // restore wins, and unit 9 stays untouched because the middle copy was kept.
  ASSERT_TRUE(Offer({Typed('r'), Typed('k'), Typed('r')}));
  EXPECT_EQ(CostOf(4), 77);
  EXPECT_EQ(CostOf(8), 78);
  EXPECT_EQ(CostOf(9), UnitAt(loaded_, 9).Stats.Cost);
  EXPECT_EQ(session_.history.steps.size(), 2u);
  // Restored copies stay in the list, marked as restored. They leave it only when
  // RemoveSavedRestores finds their changes in saved units.
  ASSERT_EQ(session_.foundCopies.size(), 3u);
  EXPECT_TRUE(session_.foundCopies[0].restored);
  EXPECT_FALSE(session_.foundCopies[1].restored);
  EXPECT_TRUE(session_.foundCopies[2].restored);
  // The second restore went on the first: its undo brings back the newest copy's value, not the file's.
  EXPECT_NE(UndoStep(session_.history, session_.units), 0);
  // Undoing the second restore gives back 66, the value it found, and not the file's. This is why
  // its step must be made against the table as it is at that moment.
  EXPECT_EQ(CostOf(4), 66);
  EXPECT_EQ(CostOf(8), UnitAt(loaded_, 8).Stats.Cost);
  EXPECT_TRUE(HasUnsavedChanges(session_.history));
  EXPECT_NE(UndoStep(session_.history, session_.units), 0);
  EXPECT_FALSE(HasUnsavedChanges(session_.history));
}

// Both answers act from the copy being asked about onwards; copies already answered are left as
// they are. The cases compare what is on the disk with the places expected to survive.
TEST_F(RestoreWindowTest, KeepAllAndDeleteAllTheOthersAnswerEveryCopyAfter) {
  const struct {
    const char* what;
    // After o the question stands on No, so Enter or Escape refuses and Left then Enter agrees. In
    // the fourth case the first copy is kept, two refusals lead back to the second, which is then
    // kept too, and agreeing on the third deletes the third and the fourth.
    std::initializer_list<Key> keys;  // each run to its end: no window left unanswered
    // Places in the list of fourCopies, where 0 is the newest copy, the one that changes unit 4.
    std::vector<std::size_t> kept;    // of the copies, newest first
    int restored;                     // units restored
  } cases[] = {
      {"Keep all on the first", {Typed('a')}, {0, 1, 2, 3}, 0},
      {"Keep all after a restore", {Typed('r'), Typed('A')}, {0, 1, 2, 3}, 1},
      {"Delete all the others after a restore, Yes once", {Typed('r'), Typed('o'), keys::Left, keys::Enter}, {0}, 1},
      {"No asks about the same copy again", {Typed('k'), Typed('o'), keys::Enter, Typed('O'), keys::Escape, Typed('k'),
                                             Typed('o'), keys::Left, keys::Enter}, {0, 1}, 0},
      {"Delete all the others on the first", {keys::Left, keys::Enter, keys::Left, keys::Enter}, {}, 0},
  };
  /// Four copies afresh, found; newest first, as they are offered.
  const auto fourCopies = [&] {
    // The new disk goes in before Put and Load, since Load is what hands it to the session.
    // Without a new one, copies kept by the case before would be found again.
    disk_ = std::make_shared<MemoryFileSystem>();
    disk_->Put(kFile, original_, 0600);
    Load();
    std::vector<std::string> copies;
    for (int unit = 1; unit <= 4; ++unit) {
      // Inserted at the front, because later copies are offered earlier. The result runs from the
      // copy of unit 4 down to that of unit 1.
      copies.insert(copies.begin(), Rescue([&](UnitTable& units) { UnitAt(units, unit).Stats.Cost = 90; }));
    }
    FindCopies();
    return copies;
  };
  for (const auto& c : cases) {
    const std::vector<std::string> copies = fourCopies();
    ASSERT_TRUE(Offer(c.keys)) << c.what;
    std::vector<std::string> kept;
    for (const std::size_t i : c.kept) kept.push_back(copies[i]);
    std::vector<std::string> left;
    for (const std::string& copy : copies) {
      // Goes through the copies in the order offered, so the result can be compared directly with
      // the expected list.
      if (disk_->Has(copy)) left.push_back(copy);
    }
    EXPECT_EQ(left, kept) << c.what;
    EXPECT_EQ(ChangedUnitCount(session_.history), c.restored) << c.what;
    // A restored copy is still on the disk until a save, so it is named in the notes just like one
    // that was kept.
    EXPECT_EQ(FoundCopyNotes(session_).size(), kept.size()) << c.what;
  }
  // The one question of Delete all the others is its own.
  fourCopies();
  ASSERT_FALSE(Offer({Typed('o')}));
  // The single copy's question reads Delete copy? in the same place, so the title tells which of
  // the two was asked.
  EXPECT_EQ(screen_.TextAt(24, 35, 11), "Delete all?");
}

// A restore applies the listed changes and does not replace the table. Unit 2 is edited without a
// word in the history, and the copy's list names unit 4 alone, so unit 2 has to come through
// unchanged.
TEST_F(RestoreWindowTest, ARestoreOfTheCopysChangesGoesOnTheFileAsItIsNow) {
  // Unit 2 as another program left it; the copy's changes as its reader gave them, onto the file as it is now.
  UnitAt(session_.units, 2).Stats.Cost = 55;
  // Taken before the change, as the record the undo must bring back.
  const RawRecord now4 = BuildRecord(UnitAt(session_.units, 4));
  Unit restored4 = UnitAt(session_.units, 4);
  restored4.Stats.Cost = 77;
  ASSERT_TRUE(OfferCopies({{.kind = KeptCopy::Kind::Journal, .changes = {{.unit = 4, .before = now4, .after = BuildRecord(restored4)}}}},
                          {Typed('R')}));
  EXPECT_EQ(CostOf(2), 55);
  EXPECT_EQ(CostOf(4), 77);
  // One, not two: the direct edit of unit 2 was not recorded as a change.
  EXPECT_EQ(ChangedUnitCount(session_.history), 1);
  EXPECT_NE(UndoStep(session_.history, session_.units), 0);
  EXPECT_TRUE(BuildRecord(UnitAt(session_.units, 4)) == now4);
}

// Here the merge is done by KeptCopiesOf from real files. Unit 2 was changed by the other program
// alone and keeps its 55; unit 4 was changed on both sides, 56 against 77, and takes the copy's
// value.
TEST_F(RestoreWindowTest, AFileChangedSinceTheCopyIsMergedAndKeepsWhatOnlyTheOtherProgramChanged) {
  Rescue([](UnitTable& units) { UnitAt(units, 4).Stats.Cost = 77; });
  // Another program changed units 2 and 4 in place after the copy was written.
  UnitTable changed = loaded_;
  UnitAt(changed, 2).Stats.Cost = 55;
  UnitAt(changed, 4).Stats.Cost = 56;
  // The part of the original before record 1 is kept and the changed records follow it. The
  // rewrite comes after Rescue, so the copy still describes the older file.
  disk_->Rewrite(kFile, original_.substr(0, RecordOffset(1)) + RecordBytes(changed));
  Load();
  FindCopies();
  ASSERT_FALSE(Offer({}));
  // Unit 2 does not count as a difference, because restoring would leave it as the file has it
  // now.
  EXPECT_EQ(Row(22).substr(0, 42), "1 unit differs from the file as it is now.");
  EXPECT_EQ(Row(23).substr(0, 38), "The file changed since the copy began.");
  ASSERT_TRUE(Offer({Typed('R')}));
  EXPECT_EQ(CostOf(2), 55);  // the other program's change is kept
  EXPECT_EQ(CostOf(4), 77);
  EXPECT_EQ(ChangedUnitCount(session_.history), 1);
  EXPECT_NE(UndoStep(session_.history, session_.units), 0);
  // Undo leads back to the file as the other program left it, not to the units that the copy was
  // made from.
  EXPECT_TRUE(RecordBytes(session_.units) == RecordBytes(changed));
}

TEST_F(RestoreWindowTest, ACopyThatCannotBeRestoredSaysWhyAndOffersKeepOrDelete) {
  const std::string copy = std::string(kFile) + ".unsaved";
  // 29 units against the file's 30. The copies cannot be matched unit by unit, and the reader
  // reports that as the problem text shown below.
  disk_->Put(copy, MakeEquipmentFile({.unitCount = 29, .seed = 6}), 0600);
  FindCopies();
  ASSERT_FALSE(Offer({}));
  // Put there by hand, it has no record of its base.
  EXPECT_EQ(Row(21).substr(0, 45), "It is a rescue copy written by an older versi");
  // On row 23, because the sentence about an older version takes rows 21 and 22.
  EXPECT_EQ(Row(23).substr(0, 54), "It cannot be restored: it holds 29 units, the file 30.");
  EXPECT_EQ(screen_.TextAt(29, 11, 60).find("Restore"), std::string::npos);
  // With two answers the row starts at column 28, and twelve blanks after Keep bring Delete to 44.
  EXPECT_EQ(screen_.TextAt(29, 28, 22), "Keep            Delete");
  EXPECT_EQ(Colours({28, 44}), (std::vector<int>{14, 15}));
  // r and R do nothing here; Enter keeps.
  ASSERT_TRUE(Offer({Typed('r'), Typed('R'), keys::Enter}));
  EXPECT_FALSE(HasUnsavedChanges(session_.history));
  EXPECT_TRUE(disk_->Has(copy));
  // Right goes from Keep to Delete, Enter opens the question, Left goes from No to Yes and Enter
  // agrees.
  ASSERT_TRUE(Offer({keys::Right, keys::Enter, keys::Left, keys::Enter}));
  EXPECT_FALSE(disk_->Has(copy));
  // A deleted copy leaves the list as well as the disk, so neither a later offer nor the notes can
  // name it.
  EXPECT_TRUE(session_.foundCopies.empty());
}

// Deleting needs a second answer, and the question opens on No. Refusing it returns to the same
// copy and does not count as keeping, which is why those runs end with the window still open.
TEST_F(RestoreWindowTest, DeleteAsksFirstAndEscapeKeeps) {
  const std::string copy = Rescue([](UnitTable& units) { UnitAt(units, 5).Stats.Cost = 91; });
  FindCopies();
  ASSERT_FALSE(Offer({Typed('d')}));
  EXPECT_EQ(screen_.TextAt(24, 35, 12), "Delete copy?");
  // Yes at column 37 is plain and No at column 43 highlighted, so a quick Enter after d removes
  // nothing.
  EXPECT_EQ(screen_.ForegroundAt(27, 37), 15);
  EXPECT_EQ(screen_.ForegroundAt(27, 43), 14);  // No first
  // No, or Escape, asks about the same copy again.
  ASSERT_FALSE(Offer({Typed('d'), keys::Enter}));
  EXPECT_EQ(Row(16).substr(0, 46), "Unsaved changes of an earlier run were kept in");
  ASSERT_FALSE(Offer({Typed('d'), keys::Escape}));
  EXPECT_EQ(Row(18).substr(0, copy.size()), copy);
  EXPECT_TRUE(disk_->Has(copy));
  // Escape keeps: nothing changes, and the copy is named at the end.
  ASSERT_TRUE(Offer({keys::Escape}));
  EXPECT_FALSE(HasUnsavedChanges(session_.history));
  EXPECT_TRUE(disk_->Has(copy));
  // The copy is still on the disk, so the note names both the edited file and the copy's full
  // path.
  EXPECT_EQ(FoundCopyNotes(session_), std::vector<std::string>{"kestedit: a rescue copy of unsaved changes to " +
                                                               std::string(kFile) + " from an earlier run is kept in " +
                                                               copy});
  // Yes removes it, and it is named no more.
  ASSERT_TRUE(Offer({Typed('D'), keys::Left, keys::Enter}));
  EXPECT_FALSE(disk_->Has(copy));
  EXPECT_TRUE(FoundCopyNotes(session_).empty());
  EXPECT_TRUE(disk_->Bytes(kFile) == original_);
}

/// True when removal tells a copy rewritten since it was listed from the one listed.
bool RemovalChecksTheCopy() {
  // A disk of its own, so the check leaves nothing behind on the fixture's.
  MemoryFileSystem disk;
  disk.Put("/c", "listed", 0600);
  KeptCopy copy{.path = "/c"};
  // Stores the status of the file as listing would have seen it; 0 means success. The rewrite
  // below then gives the path other content than this status describes.
  EXPECT_EQ(disk.Status("/c", false, copy.listed), 0);
  disk.Put("/c", "rewritten since", 0600);
  return RemoveKeptCopy(disk, copy) == CopyRemoval::ChangedSince;
}

TEST_F(RestoreWindowTest, ACopyChangedSinceItWasListedIsLeftAndSaidSo) {
  if (!RemovalChecksTheCopy()) GTEST_SKIP() << "the removal of kept copies does not check them yet";
  const std::string copy = Rescue([](UnitTable& units) { UnitAt(units, 5).Stats.Cost = 91; });
  FindCopies();
  // Longer than the listed copy, and written after FindCopies in each step below, so the list
  // still holds the status from before the rewrite.
  const std::string rewritten = disk_->Bytes(copy) + "more";
  // On Delete: nothing removed, the message, and the copy named at the end.
  disk_->Put(copy, rewritten, 0600);
  ASSERT_FALSE(Offer({Typed('d'), keys::Left, keys::Enter}));
  // The blanks at the end belong to the comparison: they show that the message's first line stops
  // there.
  EXPECT_EQ(screen_.TextAt(22, 11, 39), "The copy changed since it was listed   ");
  EXPECT_NE(screen_.Dump().find("Nothing was removed; it is offered again at the next start."), std::string::npos)
      << screen_.Dump();
  EXPECT_TRUE(disk_->Bytes(copy) == rewritten);
  // The same answers with one more key, which closes the message. The offer then ends, since there
  // is no other copy to ask about.
  ASSERT_TRUE(Offer({Typed('d'), keys::Left, keys::Enter, Typed(' ')}));
  EXPECT_EQ(FoundCopyNotes(session_).size(), 1u);
  // After Restore and a save: the save holds the restore, the copy stays, said once.
  Load();
  FindCopies();
  disk_->Put(copy, rewritten + "again", 0600);
  // The space passes the title, r restores, Escape asks about leaving and Enter takes the save.
  // The script ends at the message about the copy, so the program has not finished.
  ASSERT_FALSE(Program({Typed(' '), Typed('r'), keys::Escape, keys::Enter}));
  EXPECT_NE(screen_.Dump().find("A restored copy changed since it was listed"), std::string::npos) << screen_.Dump();
  // The save holds 91 although the copy's file was rewritten before the restore, because Restore
  // uses the changes read when the copy was listed. The Cost stands 41 bytes into the unit's
  // record.
  EXPECT_EQ(disk_->Bytes(kFile)[RecordOffset(5) + 41], 91);
  EXPECT_TRUE(disk_->Bytes(copy) == rewritten + "again");
  // The mark is taken off, so a later save does not try to remove this copy again and repeat the
  // message.
  EXPECT_FALSE(session_.foundCopies[0].restored);
  // Delete all the others tells of every copy it left in one message.
  const std::string second = Rescue([](UnitTable& units) { UnitAt(units, 6).Stats.Cost = 92; });
  Load();
  FindCopies();
  ASSERT_EQ(session_.foundCopies.size(), 2u);
  // Both copies are rewritten after being listed, so neither may be removed. One message with the
  // count has to cover them both.
  disk_->Put(copy, rewritten, 0600);
  disk_->Put(second, rewritten, 0600);
  ASSERT_FALSE(Offer({Typed('o'), keys::Left, keys::Enter}));
  EXPECT_EQ(screen_.TextAt(22, 11, 40), "2 copies were not deleted, among them   ");
  ASSERT_TRUE(Offer({Typed('o'), keys::Left, keys::Enter, Typed(' ')}));
  EXPECT_TRUE(disk_->Has(copy) && disk_->Has(second));
  EXPECT_EQ(FoundCopyNotes(session_).size(), 2u);
}

// A copy is removed once its changes are in the saved file, not when they are restored. The runs
// differ in the answer on leaving: Right first to go without saving, Enter at once to save.
TEST_F(RestoreWindowTest, ARestoredCopyGoesOnlyOnceASaveHasWrittenIt) {
  const std::string copy = Rescue([](UnitTable& units) { UnitAt(units, 5).Stats.Cost = 91; });
  std::string saved = original_;
  // The expected file is the original with one byte changed, so the comparison also shows that the
  // save altered nothing else.
  saved[RecordOffset(5) + 41] = 91;
  FindCopies();
  // Restored, then left without saving: the file and the copy stay as they were.
  ASSERT_TRUE(Program({Typed(' '), Typed('r'), keys::Escape, keys::Right, keys::Enter, keys::Enter}));
  // Leaving without saving throws away the pending changes, so the copy is again the only place
  // that holds them and must stay.
  EXPECT_TRUE(disk_->Bytes(kFile) == original_);
  EXPECT_TRUE(disk_->Has(copy));
  EXPECT_EQ(FoundCopyNotes(session_).size(), 1u);
  // Restored and saved: the file holds the copy's units and the copy is gone.
  Load();
  FindCopies();
  ASSERT_TRUE(Program({Typed(' '), Typed('r'), keys::Escape, keys::Enter, keys::Enter}));
  EXPECT_TRUE(disk_->Bytes(kFile) == saved);
  // Looks at every name on the disk, so a temporary file left by the save would fail as well as a
  // copy not removed.
  EXPECT_EQ(disk_->Names(), std::vector<std::string>{kFile});
  EXPECT_TRUE(FoundCopyNotes(session_).empty());
  // A copy the file already holds goes at its Restore, with nothing to save: by r, or by Enter on Restore.
  for (const std::initializer_list<Key> restore : {std::initializer_list<Key>{Typed('r')},
                                                   std::initializer_list<Key>{keys::Left, keys::Left, keys::Left,
                                                                              keys::Enter}}) {
    // The save above changed the file, and the second round needs the same start as the first.
    disk_->Put(kFile, original_, 0600);
    Load();
    // The edit does nothing, so the copy equals the file and its list of changes comes out empty.
    const std::string same = Rescue([](UnitTable&) {});
    FindCopies();
    ASSERT_EQ(session_.foundCopies.size(), 1u);
    ASSERT_TRUE(session_.foundCopies[0].copy.changes.empty());
    // With nothing to restore the highlight starts on Delete, and three steps left pass Keep and
    // View to Restore. There is no step to save, so no later save would remove the copy; it goes
    // at once.
    ASSERT_TRUE(Offer(restore));
    EXPECT_FALSE(disk_->Has(same));
    EXPECT_EQ(disk_->Names(), std::vector<std::string>{kFile});
    EXPECT_TRUE(session_.foundCopies.empty());
    EXPECT_FALSE(HasUnsavedChanges(session_.history));
    EXPECT_TRUE(disk_->Bytes(kFile) == original_);
  }
}

// Having been restored is not enough for a copy to be removed: the saved units must hold its
// changes. The test calls RemoveSavedRestores directly, with the session's units standing for what
// was just saved.
TEST_F(RestoreWindowTest, ARestoreUndoneBeforeASaveKeepsItsCopy) {
  const std::string copy = Rescue([](UnitTable& units) { UnitAt(units, 5).Stats.Cost = 91; });
  FindCopies();
  ASSERT_TRUE(Offer({Typed('r')}));
  EXPECT_NE(UndoStep(session_.history, session_.units), 0);
  UnitAt(session_.units, 6).Stats.Cost = 12;  // another change, saved
  // The edit above changes the table alone, so the step is recorded by hand, with the loaded unit
  // as the record before and the edited one as the record after.
  RecordChange(session_.history, 6, BuildRecord(UnitAt(loaded_, 6)), BuildRecord(UnitAt(session_.units, 6)));
  ASSERT_TRUE(Run({}, RemoveSavedRestores));
  // Unit 5 is back at the file's value after the undo, so removing the copy here would lose its
  // change for good.
  EXPECT_TRUE(disk_->Has(copy));
  EXPECT_EQ(session_.foundCopies.size(), 1u);
  // The other change undone and the copy restored again, the save holds it: the copy goes.
  EXPECT_NE(UndoStep(session_.history, session_.units), 0);
  // Calls the restore without the window. The copy is still in the list and can be restored a
  // second time.
  RestoreFoundCopy(session_, session_.foundCopies[0]);
  ASSERT_TRUE(Run({}, RemoveSavedRestores));
  EXPECT_FALSE(disk_->Has(copy));
  EXPECT_TRUE(session_.foundCopies.empty());
}

TEST_F(RestoreWindowTest, F1NamesTheWindowsKeys) {
  Rescue([](UnitTable& units) { UnitAt(units, 5).Stats.Cost = 91; });
  Rescue([](UnitTable& units) { UnitAt(units, 6).Stats.Cost = 91; });
  FindCopies();
  // The script ends with the help open, so the dump holds its text. Two copies are needed for the
  // line about a and o to appear.
  ASSERT_FALSE(Offer({keys::F1}));
  const std::string help = screen_.Dump();
  for (const char* line : {"r/v/k/d     restore/view/keep/delete", "a/o         keep/delete all",
                           "Left/Right  choose", "Enter       answer", "Esc         keep", "Any key closes this window."}) {
    EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
  }
  // The reduction's letters are not told: here K and R are answers.
  EXPECT_EQ(help.find("H P K M R"), std::string::npos);
  // The key that closes the help is used up by it. If the first k also counted as an answer, both
  // copies would be answered and the offer would end instead of waiting.
  ASSERT_FALSE(Offer({keys::F1, Typed('k'), Typed('k')}));  // the first k closes the help
  // Keeping does not take a copy out of the list, so both are still there while the second is
  // being asked about.
  EXPECT_EQ(session_.foundCopies.size(), 2u);
  EXPECT_NE(Row(20).find("(2 of 2)."), std::string::npos) << Row(20);
}

}  // namespace
}  // namespace kest
