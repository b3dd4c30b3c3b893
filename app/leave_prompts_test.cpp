#include "app/leave_prompts.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_test_support.h"
#include "equipment/safe_save.h"
#include "screen/draw_window.h"
#include "testing/memory_files.h"

namespace kest {
namespace {

/// A loaded 420-unit file, the list background, and scripted keys for the prompts.
class LeavePrompts : public testing::Test {
 protected:
  LeavePrompts() : fileName_(folder_.File("UNITS.EQP")), run_(LoadedSession(fileName_, 420)) {
    original_ = ReadFileBytes(fileName_);
    DrawWindow(screen_, window_specs::ListBackground);
  }

  /// Makes a change that a save writes: unit 2's Soft Attack becomes 99.
  void Change() {
    UnitAt(session_.units, 2).Stats.SoftAttack = 99;
    MakeUnsaved(session_.history, session_.units);
  }
  std::string Saved() const {
    std::string expected = original_;
    expected[2 + 50 * 2 + 21] = 99;
    return expected;
  }
  /// Runs the leave sequence on `keys` alone; nothing when the keys ran out first. With
  /// `markOnLastKey`, a cell inside the prompt window is marked as the last key is taken, to
  /// tell whether the window is drawn afresh after that key.
  std::optional<LeaveResult> Leave(std::initializer_list<Key> keys, bool markOnLastKey = false) {
    run_.keyboard.Restart();
    run_.Press(keys);
    run_.keyboard.onWait = [this, markOnLastKey] {
      if (!markOnLastKey || run_.keyboard.Remaining() != 1) return;
      screen_.SetCursor(29, 33);
      screen_.Print("#");
    };
    std::optional<LeaveResult> result;
    if (!run_.ReturnsBeforeKeysRunOut([&](Console& console) { result = LeaveSequence(console, session_); })) {
      return std::nullopt;
    }
    return result;
  }
  std::string Question() const { return run_.Text(24, 35, 12); }
  /// 0 when "Yes" is highlighted, 1 for "No"; -1 when neither or both.
  int Highlighted() const {
    const bool yes = screen_.ForegroundAt(27, 37) == 14, no = screen_.ForegroundAt(27, 43) == 14;
    return yes == no ? -1 : yes ? 0 : 1;
  }
  /// True when the prompt and its shadow are covered with the list's red.
  bool Covered() const {
    for (int row = 21; row <= 31; ++row) {
      if (run_.Text(row, 32, 19) != std::string(19, ' ') || screen_.BackgroundAt(row, 50) != 4) return false;
    }
    return true;
  }

  TempFolder folder_;
  std::string fileName_;
  SessionRun run_;
  Session& session_ = run_.session;
  TextScreen& screen_ = run_.screen;
  std::string original_;
};

TEST_F(LeavePrompts, NoChangesAsksOnlyToQuitAndYesLeavesTheFileAlone) {
  EXPECT_EQ(Leave({}), std::nullopt);
  EXPECT_EQ(Question(), "Really quit?");
  EXPECT_EQ(Highlighted(), 0);
  EXPECT_EQ(screen_.CodeAt(21, 32), 0xC9);
  EXPECT_EQ(screen_.ForegroundAt(24, 35), 15);
  EXPECT_EQ(screen_.BackgroundAt(24, 35), 4);
  EXPECT_EQ(screen_.ForegroundAt(31, 40), 8);  // the shadow
  EXPECT_EQ(Leave({keys::Enter}), LeaveResult::Quit);
  EXPECT_EQ(ReadFileBytes(fileName_), original_);
}

TEST_F(LeavePrompts, SaveThenQuitWritesTheFileAndAsksAgainInAFreshWindow) {
  Change();
  EXPECT_EQ(Leave({}), std::nullopt);
  EXPECT_EQ(Question(), "Save changes");
  EXPECT_EQ(Highlighted(), 0);
  EXPECT_EQ(Leave({keys::Enter}, true), std::nullopt);
  EXPECT_FALSE(HasUnsavedChanges(session_.history));
  EXPECT_EQ(ReadFileBytes(fileName_), Saved());
  EXPECT_EQ(Question(), "Really quit?");
  EXPECT_EQ(screen_.CodeAt(29, 33), ' ');  // drawn afresh after saving
  EXPECT_EQ(Leave({keys::Enter}), LeaveResult::Quit);
}

TEST_F(LeavePrompts, DecliningBothKeepsTheChangesAndTheChoices) {
  Change();
  EXPECT_EQ(Leave({keys::Right, keys::Enter}, true), std::nullopt);
  // Declining to save: the quit question goes into the window still open.
  EXPECT_EQ(Question(), "Really quit?");
  EXPECT_EQ(screen_.CodeAt(29, 33), '#');
  EXPECT_EQ(Leave({keys::Enter, keys::Escape}), LeaveResult::BackToList);
  EXPECT_TRUE(Covered());
  EXPECT_TRUE(HasUnsavedChanges(session_.history));
  EXPECT_EQ(ReadFileBytes(fileName_), original_);

  EXPECT_EQ(Leave({}), std::nullopt);
  EXPECT_EQ(Question(), "Save changes");
  EXPECT_EQ(Highlighted(), 1);
  EXPECT_EQ(Leave({keys::Enter, keys::Right, keys::Enter}), LeaveResult::BackToList);
  EXPECT_EQ(session_.QuitChoice, PromptChoice::No);
  EXPECT_TRUE(Covered());
}

TEST_F(LeavePrompts, EscapeOnSaveSavesNothing) {
  Change();
  EXPECT_EQ(Leave({keys::Escape}), LeaveResult::BackToList);
  EXPECT_TRUE(Covered());
  EXPECT_TRUE(HasUnsavedChanges(session_.history));
  EXPECT_EQ(ReadFileBytes(fileName_), original_);
}

TEST_F(LeavePrompts, SaveThenNoOnQuitAsksOnlyToQuitNextTime) {
  Change();
  EXPECT_EQ(Leave({keys::Enter, keys::Left, keys::Enter}), LeaveResult::BackToList);
  EXPECT_FALSE(HasUnsavedChanges(session_.history));
  EXPECT_EQ(ReadFileBytes(fileName_), Saved());
  EXPECT_EQ(Leave({}), std::nullopt);
  EXPECT_EQ(Question(), "Really quit?");
  EXPECT_EQ(Highlighted(), 1);
}

TEST_F(LeavePrompts, LeftAndRightBothSwitchTheAnswer) {
  const struct {
    std::initializer_list<Key> keys;
    int highlighted;
  } cases[] = {
      {{keys::Left}, 1},
      {{keys::Right}, 1},
      {{keys::Left, keys::Left}, 0},
      {{keys::Right, keys::Right}, 0},
      {{keys::Left, keys::Right}, 0},
      {{Key::Ordinary('K')}, 1},
  };
  for (const auto& c : cases) {
    session_.QuitChoice = PromptChoice::Yes;
    EXPECT_EQ(Leave(c.keys), std::nullopt);
    EXPECT_EQ(Highlighted(), c.highlighted);
    EXPECT_EQ(static_cast<int>(session_.QuitChoice), c.highlighted);
  }
}

// A click on an answer takes it.
TEST_F(LeavePrompts, AClickOnAnAnswerTakesIt) {
  const auto click = [](int row, int column) { return Key::Mouse(MouseAction::Click, row, column); };
  EXPECT_EQ(Leave({click(27, 44)}), LeaveResult::BackToList) << "No on the quit prompt";
  EXPECT_EQ(session_.QuitChoice, PromptChoice::No);
  EXPECT_EQ(Leave({click(27, 39)}), LeaveResult::Quit) << "Yes on the quit prompt";
  EXPECT_EQ(session_.QuitChoice, PromptChoice::Yes);

  Change();
  EXPECT_EQ(Leave({click(27, 43), click(27, 37)}), LeaveResult::Quit) << "No on save, Yes on quit";
  EXPECT_EQ(session_.SaveChoice, PromptChoice::No);
  EXPECT_EQ(ReadFileBytes(fileName_), original_) << "nothing saved";
  EXPECT_EQ(Leave({click(27, 37), click(27, 43)}), LeaveResult::BackToList) << "Yes on save, No on quit";
  EXPECT_EQ(ReadFileBytes(fileName_), Saved());
}

// Keys the prompts do not take, and clicks that miss both answers, change nothing and draw nothing again.
TEST_F(LeavePrompts, KeysThePromptsDoNotTakeDoNothingInEither) {
  const auto click = [](int row, int column) { return Key::Mouse(MouseAction::Click, row, column); };
  const struct {
    const char* what;
    std::initializer_list<Key> keys;
  } cases[] = {
      {"other keys",
       {keys::Up, keys::Down, keys::Insert, Key::Ordinary('k'), Key::Ordinary('m'), Key::Ordinary('o'),
        Key::Ordinary('5'), Key::Ordinary('0'), Key::Ordinary('u'), Key::Ordinary('='), Key::Ordinary(26),
        Key::Ordinary(25), Key::Ordinary(18)}},
      {"clicks beside the answers and the wheel",
       {click(27, 40), click(27, 36), click(27, 45), click(26, 38), click(24, 36),
        Key::Mouse(MouseAction::WheelUp, 27, 37), Key::Mouse(MouseAction::WheelDown, 27, 43)}},
  };
  for (const auto& c : cases) {
    for (bool modified : {true, false}) {
      session_.history = {};
      if (modified) MakeUnsaved(session_.history, session_.units);
      session_.SaveChoice = session_.QuitChoice = PromptChoice::Yes;
      Leave({});
      const std::uint64_t first = screen_.WriteCount();
      Leave({});
      const std::uint64_t oneDrawing = screen_.WriteCount() - first;
      const std::string shown = screen_.Dump();
      Leave(c.keys);
      EXPECT_EQ(screen_.WriteCount() - first - oneDrawing, oneDrawing) << c.what << ": nothing drawn again";
      EXPECT_EQ(screen_.Dump(), shown) << c.what;
      EXPECT_EQ(HasUnsavedChanges(session_.history), modified) << c.what;
      EXPECT_EQ(session_.SaveChoice, PromptChoice::Yes) << c.what;
      EXPECT_EQ(session_.QuitChoice, PromptChoice::Yes) << c.what;
    }
  }
}

TEST_F(LeavePrompts, AFailedSaveOffersToWriteTheChangesToANewCopy) {
  // Another program put a new file in its place: every save is refused, other files can be written.
  WriteFileBytes(fileName_ + ".new", original_);
  std::filesystem::rename(fileName_ + ".new", fileName_);
  DiskFileSystem disk;
  auto faulty = std::make_shared<FaultyFileSystem>(disk);
  session_.files = faulty;
  Change();
  ASSERT_EQ(Leave({keys::Enter}), std::nullopt);
  EXPECT_EQ(run_.Text(22, 11, 23), "Could not save the file");
  EXPECT_EQ(run_.Text(28, 11, 51), "Your changes are kept. W writes them to a new copy.");

  // Help first: the window waits on, and nothing is written.
  ASSERT_EQ(Leave({keys::Enter, keys::F1}), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(fileName_ + ".unsaved"));
  // Each case of the letter writes a copy of what the editor holds; the file stays as it was.
  for (const char w : {'w', 'W'}) {
    ASSERT_EQ(Leave({keys::Enter, Key::Ordinary(w)}), std::nullopt);
    const std::string copy = fileName_ + (w == 'w' ? ".unsaved" : ".unsaved.1");
    EXPECT_EQ(run_.Text(22, 11, 39), "Your changes were written to a new copy");
    const std::string shown = copy.size() <= 60 ? copy : "..." + copy.substr(copy.size() - 57);
    EXPECT_EQ(run_.Text(24, 11, static_cast<int>(shown.size())), shown);
    EXPECT_EQ(ReadFileBytes(copy), Saved());
    EXPECT_EQ(ReadFileBytes(fileName_), original_);
  }
  // A key after the copy, or any other key than W, goes back with the changes still pending.
  EXPECT_EQ(Leave({keys::Enter, Key::Ordinary('w'), Key::Ordinary('7')}), LeaveResult::BackToList);
  EXPECT_TRUE(HasUnsavedChanges(session_.history));
  EXPECT_EQ(Leave({keys::Enter, Key::Ordinary('x')}), LeaveResult::BackToList);
  EXPECT_TRUE(HasUnsavedChanges(session_.history));
  EXPECT_EQ(Leave({keys::Enter, Key::Pasted('w')}), LeaveResult::BackToList) << "a pasted w is no key press";
  EXPECT_FALSE(std::filesystem::exists(fileName_ + ".unsaved.3"));

  // A copy that cannot be written either says why, and the changes stay.
  // Its folder refuses new files, and so does the temporary folder (here the same one).
  faulty->refusedPrefix = std::filesystem::path(fileName_).parent_path().string();
  session_.rescuePlaces.temporary = faulty->refusedPrefix;
  ASSERT_EQ(Leave({keys::Enter, Key::Ordinary('w')}), std::nullopt);
  EXPECT_EQ(run_.Text(22, 11, 29), "Could not write a copy either");
  EXPECT_EQ(Leave({keys::Enter, Key::Ordinary('w'), keys::Enter}), LeaveResult::BackToList);
  EXPECT_TRUE(HasUnsavedChanges(session_.history));
  EXPECT_FALSE(std::filesystem::exists(fileName_ + ".unsaved.3"));

  // A copy whose folder cannot be synced says so, and is not taken for one that holds the changes.
  faulty->refusedPrefix.clear();
  faulty->failEvery = "SyncFolderOf";
  ASSERT_EQ(Leave({keys::Enter, Key::Ordinary('w')}), std::nullopt);
  EXPECT_EQ(run_.Text(22, 11, 39), "Your changes were written to a new copy");
  EXPECT_EQ(run_.Text(26, 11, 60), "The file is as it was. A power cut may lose the copy: its   ");
  EXPECT_EQ(run_.Text(27, 11, 53), "folder could not be synced (" + SystemReason(ENOSPC) + ").");
  EXPECT_TRUE(std::filesystem::exists(fileName_ + ".unsaved.3"));
  EXPECT_EQ(std::count(session_.copiesWritten.begin(), session_.copiesWritten.end(), fileName_ + ".unsaved.3"), 0);
}

// The bytes after the last record come only from the file that was loaded: when it was resized
// in place since, the copy W writes after a failed save goes without them, and says so.
TEST_F(LeavePrompts, ACopyWithoutTheBytesAfterTheLastRecordSaysSo) {
  const std::string withTrailer = MakeEquipmentFile({.unitCount = 420, .trailingBytes = "TRAILER"});
  session_.units = WrittenAndLoaded(fileName_, withTrailer);
  ASSERT_EQ(LoadUnits(*session_.files, session_.units, fileName_, session_.loaded).failure, "");
  Change();
  WriteFileBytes(fileName_, withTrailer + "MORE");  // in place: the same inode, four bytes longer
  DiskFileSystem disk;
  auto faulty = std::make_shared<FaultyFileSystem>(disk);
  faulty->error = EIO;
  faulty->writeBudget = 84 + 2 * 50;  // the copy of unit 2; the record fails; then the disk works again for the copy
  session_.files = faulty;
  run_.keyboard.Restart();
  run_.Press({keys::Enter, Key::Ordinary('w')});
  run_.keyboard.onWait = [&] {
    if (run_.keyboard.Remaining() == 1) faulty->writeBudget = -1;  // the failure window waits for W
  };
  ASSERT_FALSE(run_.ReturnsBeforeKeysRunOut(
      [&](Console& console) { IgnoreResult(LeaveSequence(console, session_), "the keys run out before an answer"); }));
  EXPECT_EQ(run_.Text(22, 11, 39), "Your changes were written to a new copy");
  EXPECT_EQ(run_.Text(26, 11, 60), "The file was left as it was. The copy lacks the 7 bytes     ");
  EXPECT_EQ(run_.Text(27, 11, 60), "after the last record: the file has changed since.          ");
  EXPECT_EQ(ReadFileBytes(fileName_ + ".unsaved"), Saved());
}

TEST_F(LeavePrompts, ACopyWrittenAfterAFailedSaveGoesOnceASaveWritesTheSameUnits) {
  for (const bool changedSince : {false, true}) {
    TempFolder folder;
    fileName_ = folder.File("UNITS.EQP");
    session_ = LoadedSession(fileName_, 420);
    DiskFileSystem disk;
    auto faulty = std::make_shared<FaultyFileSystem>(disk);
    faulty->error = EIO;
    faulty->writeBudget = 84 + 2 * 50;  // the copy of unit 2; the record fails; then the disk works again for the copy
    session_.files = faulty;
    Change();
    run_.keyboard.Restart();
    run_.Press({keys::Enter, Key::Ordinary('w'), keys::Enter});
    run_.keyboard.onWait = [&] {
      if (run_.keyboard.Remaining() == 2) faulty->writeBudget = -1;  // the failure window waits for W
    };
    std::optional<LeaveResult> result;
    ASSERT_TRUE(run_.ReturnsBeforeKeysRunOut([&](Console& console) { result = LeaveSequence(console, session_); }));
    ASSERT_EQ(result, LeaveResult::BackToList);
    const std::string copy = fileName_ + ".unsaved";
    ASSERT_TRUE(std::filesystem::exists(copy));

    if (changedSince) {
      UnitAt(session_.units, 3).Stats.SoftAttack = 7;
      MakeUnsaved(session_.history, session_.units);
    }
    EXPECT_EQ(Leave({keys::Enter, keys::Enter}), LeaveResult::Quit);
    EXPECT_FALSE(HasUnsavedChanges(session_.history));
    // The copy holds what the file now holds, or it keeps work the file does not.
    EXPECT_EQ(std::filesystem::exists(copy), changedSince);
  }
}

TEST_F(LeavePrompts, FailedSaveShowsWhyAndGoesBackToTheListWithTheChangesKept) {
  // A file in a folder whose long name must be cut from the left to fit the window.
  const std::string folder = folder_.File("a folder whose name is long enough to need cutting");
  std::filesystem::create_directories(folder);
  fileName_ = folder + "/UNITS.EQP";
  session_ = LoadedSession(fileName_, 420);
  original_ = ReadFileBytes(fileName_);
  ASSERT_GT(fileName_.size(), 60u);
  // The disk fails the write of the records, after the rollback copy is whole.
  DiskFileSystem disk;
  auto faulty = std::make_shared<FaultyFileSystem>(disk);
  faulty->error = EIO;
  faulty->writeBudget = 84 + 2 * 50;  // the copy holds unit 2 as it was and as it is written
  session_.files = faulty;
  Change();
  EXPECT_EQ(Leave({keys::Enter}), std::nullopt);
  EXPECT_EQ(run_.Text(22, 11, 23), "Could not save the file");
  const std::string shownName = run_.Text(24, 11, 60);
  EXPECT_EQ(shownName, "..." + fileName_.substr(fileName_.size() - 57)) << screen_.Dump();
  EXPECT_EQ(run_.Text(26, 11, 48), "Input/output error; the file was left as it was ");
  EXPECT_EQ(screen_.ForegroundAt(24, 11), 14);
  EXPECT_EQ(screen_.CodeAt(20, 8), 0xC9);
  EXPECT_EQ(screen_.CodeAt(30, 73), 0xBC);
  EXPECT_EQ(screen_.ForegroundAt(31, 74), 8);
  EXPECT_EQ(ReadFileBytes(fileName_), original_);

  // Any key ends the message; the quit prompt does not follow.
  EXPECT_EQ(Leave({keys::Enter, Key::Ordinary('7')}), LeaveResult::BackToList);
  EXPECT_TRUE(HasUnsavedChanges(session_.history));
  for (int row = 20; row <= 31; ++row) {
    EXPECT_EQ(run_.Text(row, 8, 67), std::string(67, ' ')) << row;
    EXPECT_EQ(screen_.BackgroundAt(row, 74), 4) << row;
  }
  EXPECT_FALSE(std::filesystem::exists(RollbackName(fileName_)));

  // Once the cause is gone, saving again works.
  faulty->writeBudget = -1;
  EXPECT_EQ(Leave({keys::Enter, keys::Enter}), LeaveResult::Quit);
  EXPECT_FALSE(HasUnsavedChanges(session_.history));
  EXPECT_EQ(ReadFileBytes(fileName_), Saved());
}

}  // namespace
}  // namespace kest
