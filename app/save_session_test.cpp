#include "app/save_session.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/app_test_support.h"
#include "equipment/safe_save.h"
#include "screen/draw_window.h"
#include "testing/memory_files.h"

namespace kest {
namespace {

constexpr const char* kFile = "/games/UNITS.EQP";

/// A session on a file in memory, with one unsaved change: unit 2's Soft Attack is 99.
class SaveSessionTest : public testing::Test {
 protected:
  SaveSessionTest() { Start(); }

  /// The file on disk and the session on it, one unsaved change made, the list drawn.
  void Start() {
    session_ = Session{};
    original_ = MakeEquipmentFile({.unitCount = 30, .seed = 6, .trailingBytes = "TRAILER"});
    disk_->Put(kFile, original_, 0604);
    session_.files = disk_;
    session_.EquipmentFileName = kFile;
    session_.units = CreateUnitTable(31);
    ASSERT_EQ(LoadUnits(*disk_, session_.units, kFile, session_.loaded).failure, "");
    UnitAt(session_.units, 2).Stats.SoftAttack = 99;
    MakeUnsaved(session_.history, session_.units);
    DrawWindow(screen_, window_specs::ListBackground);
  }

  /// Another program edits the file in place (same inode).
  void EditOnDisk(std::int64_t offset, const std::string& bytes) {
    int handle = -1;
    ASSERT_EQ(disk_->Open(kFile, OpenMode::ReadWrite, 0, handle), 0);
    EXPECT_EQ(disk_->WriteAt(handle, bytes.data(), bytes.size(), offset), 0);
    EXPECT_EQ(disk_->Close(handle), 0);
  }

  /// Saves with `keys`; nothing when the keys ran out first.
  std::optional<bool> Save(std::initializer_list<Key> keys) {
    run_.keyboard.Restart();
    run_.Press(keys);
    std::optional<bool> saved;
    if (!run_.ReturnsBeforeKeysRunOut([&](Console& console) { saved = SaveSession(console, session_); })) {
      return std::nullopt;
    }
    return saved;
  }
  /// The Merge, Overwrite and Cancel answers as highlighted: 14 for the chosen one.
  std::vector<int> Choices() const {
    return {screen_.ForegroundAt(28, 20), screen_.ForegroundAt(28, 34), screen_.ForegroundAt(28, 52)};
  }
  std::string Disk() const { return disk_->Bytes(kFile); }

  std::shared_ptr<MemoryFileSystem> disk_ = std::make_shared<MemoryFileSystem>();
  Session session_;
  std::string original_;
  ConsoleRun run_;
  TextScreen& screen_ = run_.screen;
};

TEST_F(SaveSessionTest, AnUnchangedFileIsSavedWithoutAQuestion) {
  EXPECT_EQ(Save({}), true);
  std::string expected = original_;
  expected[RecordOffset(2) + 21] = 99;
  EXPECT_TRUE(Disk() == expected);
  EXPECT_FALSE(HasUnsavedChanges(session_.history));
  EXPECT_EQ(disk_->Names(), std::vector<std::string>{kFile});
  // What the editor remembers of the file is what it saved, without reading the file again.
  LoadedFile now;
  ASSERT_EQ(ReadLoadedFile(*disk_, kFile, 31, now).failure, "");
  EXPECT_EQ(session_.loaded.status, now.status);
  EXPECT_TRUE(session_.loaded.head == now.head && session_.loaded.records == now.records);
}

TEST_F(SaveSessionTest, AFileChangedOnDiskAsksMergeOverwriteOrCancel) {
  EditOnDisk(RecordOffset(7) + 22, "\xEE");
  EditOnDisk(RecordOffset(9) + 22, "\xEF");
  const std::string changed = Disk();
  EXPECT_EQ(Save({}), std::nullopt);
  EXPECT_EQ(screen_.TextAt(22, 11, 52), "Another program changed the file since it was loaded");
  EXPECT_EQ(screen_.TextAt(24, 11, 16), kFile);
  EXPECT_EQ(screen_.ForegroundAt(24, 11), 14);
  EXPECT_EQ(screen_.TextAt(26, 11, 44), "2 units differ on disk from what was loaded.");
  EXPECT_EQ(screen_.TextAt(28, 20, 38), "Merge         Overwrite         Cancel");
  EXPECT_EQ(Choices(), (std::vector<int>{14, 15, 15}));
  EXPECT_EQ(screen_.CodeAt(20, 8), 0xC9);  // the framed message window

  // Right goes round the answers, Left back; Up, Down and other letters do nothing.
  const struct {
    std::initializer_list<Key> keys;
    std::vector<int> choices;
  } moves[] = {
      {{keys::Right}, {15, 14, 15}},
      {{keys::Right, keys::Right}, {15, 15, 14}},
      {{keys::Right, keys::Right, keys::Right}, {14, 15, 15}},
      {{keys::Left}, {15, 15, 14}},
      {{keys::Up, keys::Down, Key::Ordinary('x'), Key::Ordinary('7')}, {14, 15, 15}},
  };
  for (const auto& move : moves) {
    EXPECT_EQ(Save(move.keys), std::nullopt);
    EXPECT_EQ(Choices(), move.choices);
  }

  // Escape and Cancel leave the file and the changes alone, and cover the window.
  for (const std::initializer_list<Key> keys : {std::initializer_list<Key>{keys::Escape},
                                                std::initializer_list<Key>{keys::Left, keys::Enter}}) {
    EXPECT_EQ(Save(keys), false);
    EXPECT_TRUE(Disk() == changed);
    EXPECT_TRUE(HasUnsavedChanges(session_.history));
    EXPECT_EQ(screen_.TextAt(28, 20, 38), std::string(38, ' '));
    EXPECT_EQ(screen_.BackgroundAt(28, 20), 4);
  }
}

TEST_F(SaveSessionTest, OverwriteWritesTheEditorsUnitsOverTheOtherChanges) {
  EditOnDisk(RecordOffset(7) + 22, "\x05");
  EXPECT_EQ(Save({keys::Right, keys::Enter}), true);
  std::string expected = original_;
  expected[RecordOffset(2) + 21] = 99;
  EXPECT_TRUE(Disk() == expected);
  EXPECT_FALSE(HasUnsavedChanges(session_.history));
}

TEST_F(SaveSessionTest, WhatAMergeBroughtInIsOneStepToUndo) {
  const Unit five = UnitAt(session_.units, 5);
  const Unit seven = UnitAt(session_.units, 7);
  EditOnDisk(RecordOffset(7) + 22, "\x05");
  EditOnDisk(RecordOffset(5), std::string("Theirs") + std::string(14, '\0'));
  EXPECT_EQ(Save({keys::Enter}), std::nullopt);
  ASSERT_FALSE(HasUnsavedChanges(session_.history));
  const Unit mergedFive = UnitAt(session_.units, 5);

  // Undone: the units as the editor held them, which the file no longer is.
  EXPECT_EQ(UndoStep(session_.history, session_.units), 5);
  EXPECT_EQ(UnitAt(session_.units, 5), five);
  EXPECT_EQ(UnitAt(session_.units, 7), seven);
  EXPECT_TRUE(HasUnsavedChanges(session_.history));
  EXPECT_EQ(ChangedUnitCount(session_.history), 2);
  EXPECT_EQ(RedoStep(session_.history, session_.units), 5);
  EXPECT_EQ(UnitAt(session_.units, 5), mergedFive);
  EXPECT_FALSE(HasUnsavedChanges(session_.history));
  EXPECT_EQ(ChangedUnitCount(session_.history), 0);
}

// A click on an answer takes it; a click beside the answers and the wheel do nothing.
TEST_F(SaveSessionTest, AClickOnAnAnswerOfTheChangedFileTakesIt) {
  EditOnDisk(RecordOffset(7) + 22, "\x05");
  const std::string changed = Disk();
  const auto click = [](int row, int column) { return Key::Mouse(MouseAction::Click, row, column); };
  EXPECT_EQ(Save({click(28, 25), click(28, 19), click(27, 36), Key::Mouse(MouseAction::WheelDown, 28, 36)}),
            std::nullopt);
  EXPECT_EQ(Choices(), (std::vector<int>{14, 15, 15}));
  EXPECT_EQ(Save({click(28, 57)}), false) << "Cancel";
  EXPECT_TRUE(Disk() == changed);
  EXPECT_EQ(Save({click(28, 42)}), true) << "Overwrite";
  std::string expected = original_;
  expected[RecordOffset(2) + 21] = 99;
  EXPECT_TRUE(Disk() == expected);
}

TEST_F(SaveSessionTest, MergeKeepsBothSidesChangesAndSaysHowManyConflicted) {
  EditOnDisk(RecordOffset(7) + 22, "\x05");                                // theirs only
  EditOnDisk(RecordOffset(2) + 21, "\x42");                                // both: ours (99) is kept
  EditOnDisk(RecordOffset(5), std::string("Theirs") + std::string(14, '\0'));  // theirs only, a name
  EXPECT_EQ(Save({keys::Enter}), std::nullopt);  // the window after the save waits for a key
  // Each field both changed, the other program's value and the one kept, in eqptool's merge terms.
  std::string name = UnitAt(session_.units, 2).Name;
  name.erase(name.find_last_not_of('\0') + 1);
  const auto row = [&](int r) {
    const std::string text = screen_.TextAt(r, 9, 64);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(row(5), "1 conflict, ours kept; 2 changes taken from theirs.");
  EXPECT_EQ(row(6), "Saved. Theirs: the other program's values; ours: the editor's.");
  EXPECT_EQ(row(7), "Unit 2 \"" + name + "\", Soft Attack: theirs 66, ours 99 kept");
  EXPECT_EQ(screen_.ForegroundAt(7, 9), 14);  // selected
  EXPECT_EQ(row(8), "");
  std::string expected = original_;
  expected[RecordOffset(7) + 22] = 5;
  expected[RecordOffset(2) + 21] = 99;
  expected.replace(RecordOffset(5), 20, std::string("Theirs") + std::string(14, '\0'));
  EXPECT_TRUE(Disk() == expected);
  // The units are what was written, so the list shows the file.
  EXPECT_EQ(UnitAt(session_.units, 7).Stats.HardAttack, 5);
  EXPECT_EQ(UnitAt(session_.units, 5).Name, std::string("Theirs") + std::string(14, '\0'));
  EXPECT_FALSE(HasUnsavedChanges(session_.history));

  // What was saved is what the next save compares with: no question then.
  UnitAt(session_.units, 3).Stats.Range = 1;
  EXPECT_EQ(Save({}), true);
  EXPECT_EQ(static_cast<int>(Disk()[RecordOffset(3) + 32]), 1);
}

TEST_F(SaveSessionTest, EnterAfterAMergeShowsWhatItTookAndEscapeClosesBoth) {
  const auto row = [&](int r) {
    const std::string text = screen_.TextAt(r, 9, 64);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  const struct {
    std::initializer_list<Key> keys;  // after Merge
    std::optional<bool> saved;
    const char* heading;  // row 5; empty: covered with the list's red
  } cases[] = {
      {{keys::Escape}, true, ""},
      {{keys::Down, keys::Down, keys::Enter}, std::nullopt, "The merge took 2 units' changes from the other program:"},
      {{keys::Enter, keys::Escape}, true, ""},
  };
  for (const auto& c : cases) {
    Start();
    EditOnDisk(RecordOffset(7) + 22, "\x05");
    EditOnDisk(RecordOffset(2) + 21, "\x42");
    EditOnDisk(RecordOffset(5), std::string("Theirs") + std::string(14, '\0'));
    std::vector<Key> keys{keys::Enter};
    keys.insert(keys.end(), c.keys);
    run_.keyboard.Restart();
    for (const Key& key : keys) run_.Press({key});
    std::optional<bool> saved;
    if (run_.ReturnsBeforeKeysRunOut([&](Console& console) { saved = SaveSession(console, session_); })) {
      EXPECT_EQ(saved, c.saved) << c.heading;
    } else {
      EXPECT_EQ(std::nullopt, c.saved) << c.heading;
    }
    EXPECT_EQ(row(5), c.heading);
    if (c.heading[0] == '\0') {
      EXPECT_EQ(screen_.BackgroundAt(5, 9), 4) << "covered";
    }
  }
}

// A save whose write fails, and whose putting back fails too, leaves its rollback copy: the next
// save finds its own torn records by it, puts them back first and saves, never asking about
// another program's changes.
TEST_F(SaveSessionTest, ASavesOwnTornWriteIsPutBackByTheNextSave) {
  struct Case {
    const char* what;
    std::int64_t budgetAfter;  ///< bytes the disk takes at the next save; -1 all
    bool saved;
    std::string said;          ///< the note, or rows 26 and 27 of the failure window joined
  };
  const Case cases[] = {
      {"the disk has room again", -1, true,
       "kestedit: " + std::string(kFile) + ": a save was cut short; the file was put back as it was before that save"},
      {"the disk is still full", 0, false,
       "a save was cut short and the file could not be put back from ...QP.rollback: No space left on device; "
       "nothing was written"},
  };
  const std::string rollback = RollbackName(kFile);
  for (const Case& c : cases) {
    disk_->Put(kFile, original_, 0604);
    ASSERT_EQ(LoadUnits(*disk_, session_.units, kFile, session_.loaded).failure, "");
    UnitAt(session_.units, 2).Stats.SoftAttack = 99;
    UnitAt(session_.units, 20).Name = "Renamed";
    MakeUnsaved(session_.history, session_.units);
    session_.closingMessages.clear();
    auto faulty = std::make_shared<FaultyFileSystem>(*disk_);
    session_.files = faulty;
    // The copy whole (one run, units 2 to 20, twice), then unit 2, then nothing: not even the old records back.
    faulty->writeBudget = 84 + 2 * 19 * kRecordSize + kRecordSize;
    std::string failure;
    run_.keyboard.onWait = [&] { failure = screen_.TextAt(26, 11, 60) + "|" + screen_.TextAt(27, 11, 60); };
    EXPECT_EQ(Save({Key::Ordinary(' ')}), false) << c.what;
    run_.keyboard.onWait = nullptr;
    EXPECT_EQ(failure, "No space left on device; putting the old records back failed|"
                       "too: the next save does it from /games/UNITS.EQP.rollback   ")
        << c.what;
    EXPECT_TRUE(disk_->Has(rollback)) << c.what;
    std::string torn = original_;
    torn[RecordOffset(2) + 21] = 99;
    ASSERT_TRUE(Disk() == torn) << c.what;

    faulty->writeBudget = c.budgetAfter;
    std::string expected = original_;
    expected[RecordOffset(2) + 21] = 99;
    expected.replace(RecordOffset(20), 20, std::string("Renamed") + std::string(13, '\0'));
    if (c.saved) {
      EXPECT_EQ(Save({}), true) << c.what << ": " << screen_.TextAt(22, 11, 60);
      EXPECT_TRUE(Disk() == expected) << c.what;
      EXPECT_EQ(disk_->Names(), std::vector<std::string>{kFile}) << c.what;
      EXPECT_EQ(session_.closingMessages, std::vector<std::string>{c.said}) << c.what;
      continue;
    }
    EXPECT_EQ(Save({}), std::nullopt) << c.what;  // the failure window waits for a key
    EXPECT_EQ(screen_.TextAt(22, 11, 23), "Could not save the file") << c.what;
    std::string said = screen_.TextAt(26, 11, 60);
    said = said.substr(0, said.find_last_not_of(' ') + 1) + " " + screen_.TextAt(27, 11, 60);
    EXPECT_EQ(said.substr(0, said.find_last_not_of(' ') + 1), c.said) << c.what;
    EXPECT_TRUE(Disk() == torn) << c.what;
    EXPECT_TRUE(disk_->Has(rollback)) << c.what;
    EXPECT_TRUE(HasUnsavedChanges(session_.history)) << c.what;
  }
}

TEST_F(SaveSessionTest, ADeletedFileIsCreatedAgainAndOtherFilesAreNeverWritten) {
  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem&)> change;
    bool saved;
    std::string heading;
    std::string detail;  // rows 26 and 27 joined by a blank
  };
  const Case cases[] = {
      {"deleted", [](MemoryFileSystem& d) { EXPECT_EQ(d.Remove(kFile), 0); }, true,
       "The file had been deleted; it was created again",
       "The 7 bytes that followed the last record are gone."},
      {"replaced", [](MemoryFileSystem& d) { d.Put(kFile, MakeEquipmentFile({.unitCount = 30, .seed = 1})); }, false,
       "Could not save the file",
       "another file has taken its name since it was loaded; saving would overwrite that file"},
      {"no longer one",
       [](MemoryFileSystem& d) {
         int handle = -1;
         EXPECT_EQ(d.Open(kFile, OpenMode::ReadWrite, 0, handle), 0);
         EXPECT_EQ(d.WriteAt(handle, "x", 1, 2), 0);
         EXPECT_EQ(d.Close(handle), 0);
       },
       false, "Could not save the file", "another program changed it, and it is no longer an equipment file"},
  };
  for (const Case& c : cases) {
    SaveSessionTest::TearDown();
    disk_->Put(kFile, original_, 0604);
    ASSERT_EQ(LoadUnits(*disk_, session_.units, kFile, session_.loaded).failure, "");
    UnitAt(session_.units, 2).Stats.SoftAttack = 99;
    MakeUnsaved(session_.history, session_.units);
    session_.saveRefused = false;
    c.change(*disk_);
    const std::string before = disk_->Has(kFile) ? Disk() : "";
    EXPECT_EQ(Save({}), std::nullopt) << c.what;  // a window waits for a key
    // A file created again holds every change; one left alone leaves them all unsaved.
    EXPECT_EQ(HasUnsavedChanges(session_.history), c.saved ? 0 : 1) << c.what;
    EXPECT_EQ(screen_.TextAt(22, 11, static_cast<int>(c.heading.size())), c.heading) << c.what;
    std::string detail = screen_.TextAt(26, 11, 60);
    detail = detail.substr(0, detail.find_last_not_of(' ') + 1);
    std::string second = screen_.TextAt(27, 11, 60);
    second = second.substr(0, second.find_last_not_of(' ') + 1);
    if (!second.empty()) detail += " " + second;
    EXPECT_EQ(detail, c.detail) << c.what;
    // Any key ends the window; after a file was created again the next save is an ordinary one.
    EXPECT_EQ(Save({Key::Ordinary(' ')}), std::optional<bool>(c.saved)) << c.what;
    if (c.saved) {
      std::string expected = original_.substr(0, RecordOffset(31));
      expected[RecordOffset(2) + 21] = 99;
      EXPECT_TRUE(Disk() == expected) << c.what;
      FileStatus status;
      EXPECT_EQ(disk_->Status(kFile, true, status), 0);
      EXPECT_EQ(status.permissions, 0604u) << c.what;
    } else {
      EXPECT_TRUE(Disk() == before) << c.what;
      EXPECT_TRUE(HasUnsavedChanges(session_.history)) << c.what;
    }
    EXPECT_EQ(disk_->Names(), std::vector<std::string>{kFile}) << c.what;
    // Leaving with the edits of a refused save keeps them in a rescue copy, and says so.
    const std::string rescue = std::string(kFile) + ".unsaved";
    const std::string left = LeaveAfterRefusedSave(session_);
    if (c.saved) {
      EXPECT_EQ(left, "") << c.what;
      EXPECT_FALSE(disk_->Has(rescue)) << c.what;
    } else {
      // The bytes after the last record come along only from the file that was loaded (same inode and size).
      const bool sameFile = disk_->Bytes(kFile).size() == original_.size();
      EXPECT_EQ(left, "kestedit: " + std::string(kFile) + " could not be saved; unsaved changes were written to " +
                          rescue +
                          (sameFile ? ""
                                    : " (without the 7 bytes after the last record: the file is no longer the one loaded)"))
          << c.what;
      std::string expected = sameFile ? original_ : original_.substr(0, RecordOffset(31));
      expected[RecordOffset(2) + 21] = 99;
      EXPECT_TRUE(disk_->Bytes(rescue) == expected) << c.what;
      EXPECT_TRUE(Disk() == before) << c.what;
      EXPECT_EQ(disk_->Remove(rescue), 0);
      EXPECT_EQ(disk_->Remove(rescue + ".origin"), 0);
    }
  }
}

}  // namespace
}  // namespace kest
