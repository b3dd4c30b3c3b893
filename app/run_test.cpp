#include "app/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <sstream>

#include "app/app_test_support.h"
#include "app/save_session.h"
#include "app/startup.h"
#include "console/colours.h"
#include "console/key_line.h"
#include "equipment/journal.h"
#include "equipment/kept_copies.h"
#include "equipment/provenance.h"
#include "testing/memory_files.h"
#include "testing/slow_sync_files.h"

namespace kest {
namespace {

/// The whole program over 420 in-memory units, fed with scripted keys.
struct ProgramRun : SessionRun {
  ProgramRun() : SessionRun(NamedUnits(420)) {}
  bool Run() { return SessionRun::Run(RunProgram); }
};

TEST(RunProgram, TheKeyOnTheTitleScreenIsDropped) {
  ProgramRun escape;
  escape.Press({keys::Escape});
  ASSERT_FALSE(escape.Run());
  // The list is up and waiting, without the quit prompt.
  EXPECT_EQ(escape.screen.CodeAt(1, 1), 0xC9);
  EXPECT_EQ(escape.screen.ForegroundAt(3, 3), 14);
  EXPECT_EQ(escape.Text(3, 3, 17), "Unit 1           ");
  EXPECT_EQ(escape.Text(24, 32, 18), std::string(18, ' '));

  // Pasted text is no key press: the title stays for the key after it.
  ProgramRun pasted;
  pasted.keyboard.Paste("p\x1b").Press({keys::Escape});
  ASSERT_FALSE(pasted.Run());
  EXPECT_EQ(pasted.screen.CodeAt(1, 1), 0xC9);
  EXPECT_EQ(pasted.Text(24, 32, 18), std::string(18, ' '));

  // Digits leave the title too, so the Escape after one reaches the list.
  ProgramRun digit;
  digit.Type("5").Press({keys::Escape});
  ASSERT_FALSE(digit.Run());
  EXPECT_EQ(digit.Text(24, 35, 12), "Really quit?");
}

TEST(RunProgram, StartsTheListAtUnitOneAndEndsOnACleared25RowScreen) {
  ProgramRun run;
  run.session.position = ListPosition(50, 1);  // whatever came before, the list starts at 1
  run.session.FieldCursor = 7;
  run.Type(" ").Press({keys::Down, keys::Escape, keys::Enter});
  ASSERT_TRUE(run.Run());
  EXPECT_EQ(run.session.position.CurrentUnit(), 2);
  EXPECT_EQ(run.session.FieldCursor, 1);
  EXPECT_EQ(run.screen.Foreground(), 7);
  EXPECT_EQ(run.screen.Background(), 0);
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      ASSERT_EQ(run.screen.At(row, column), (Cell{.code = ' ', .foreground = 7, .background = 0}))
          << row << "," << column;
    }
  }
}

TEST(RunProgram, TheTitleIsShownAt50RowsUntilAKeyArrives) {
  ProgramRun run;
  ASSERT_FALSE(run.Run());
  EXPECT_EQ(run.Text(24, 26, 24), "KESTRAN EQUIPMENT EDITOR");
}

// What start-up leaves for behind the title (the units split, the kept work found) is done once the
// title is up and before its key is read, so that a copy of an earlier run is still offered before the list.
TEST(RunProgram, TheRestOfTheStartIsDoneBehindTheTitleAndBeforeItsKeyIsRead) {
  TempFolder folder;
  const std::string file = folder.File("UNITS.EQP");
  const std::string bytes = MakeEquipmentFile({.unitCount = 30, .seed = 4});
  WriteFileBytes(file, bytes);
  std::string kept = bytes;
  kept[RecordOffset(5) + 32] ^= 1;
  WriteFileBytes(file + ".unsaved", kept);
  Session start;
  start.rescuePlaces.temporary = folder.Path().string();
  std::ostringstream out, err;
  ASSERT_TRUE(StartUp(std::vector<std::string>{file}, start, out, err).run) << err.str();
  SessionRun run(std::move(start));
  run.Type(" ");
  int waits = 0;
  bool titleUpWithTheRestLeft = false, restDoneBeforeTheKey = false;
  EXPECT_FALSE(run.Run([&](Console& console, Session& session) {
    run.keyboard.onWait = [&] {
      const bool first = ++waits == 1;
      if (first) titleUpWithTheRestLeft = run.Text(24, 26, 24) == "KESTRAN EQUIPMENT EDITOR" && session.restOfStartUp;
      if (console.notes.beforeWait) console.notes.beforeWait();
      if (first) restDoneBeforeTheKey = !session.restOfStartUp && UnitCount(session.units) == 30;
    };
    RunProgram(console, session);
  }));
  EXPECT_TRUE(titleUpWithTheRestLeft);
  EXPECT_TRUE(restDoneBeforeTheKey);
  ASSERT_EQ(run.session.foundCopies.size(), 1u);
  bool offered = false;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    offered = offered || run.Text(row, 1, 80).find("Unsaved changes of an earlier run were kept in") != std::string::npos;
  }
  EXPECT_TRUE(offered);
}

// The file is read behind the title: the title is on the terminal first. A read that fails there (a file
// cut short since its check, an I/O error) ends the run with the file named, before any wait for a key and
// with nothing written; nothing is left for later, and the save lock is let go.
TEST(RunProgram, TheFileIsReadBehindTheTitleAndAFailedReadEndsTheRunBeforeAnyWait) {
  const std::string bytes = MakeEquipmentFile({.unitCount = 420});
  struct Case {
    const char* what;
    bool cutShort;        // the file shrank after its check; else its read fails with EIO
    const char* failure;  // empty: the read goes well
  };
  static constexpr Case kCases[] = {
      {.what = "read whole", .cutShort = false, .failure = ""},
      {.what = "cut short", .cutShort = true, .failure = "UNITS.EQP: file ended after 10002 bytes while reading its units"},
      {.what = "I/O error", .cutShort = false, .failure = "UNITS.EQP: Input/output error"},
  };
  for (const Case& c : kCases) {
    auto memory = std::make_shared<MemoryFileSystem>();
    auto faulty = std::make_shared<FaultyFileSystem>(*memory);
    // Checked at start, then changed or made to fail before it is read.
    const auto checked = [&] {
      memory->Put("UNITS.EQP", bytes);
      faulty->failEvery.clear();
      Session start;
      start.files = faulty;
      std::ostringstream out, err;
      EXPECT_TRUE(StartUp(std::vector<std::string>{"UNITS.EQP"}, start, out, err).run) << c.what << err.str();
      if (c.cutShort) {
        memory->Put("UNITS.EQP", bytes.substr(0, 10002));
      } else if (*c.failure != '\0') {
        faulty->failEvery = "ReadAt";
        faulty->error = EIO;
      }
      return start;
    };
    SessionRun run(checked());
    const std::vector<std::string> before = memory->Names();
    int presents = 0, waits = 0;
    bool titleUpBeforeTheRead = false;
    run.keyboard.onPresent = [&] {
      ++presents;
      titleUpBeforeTheRead = run.Text(24, 26, 24) == "KESTRAN EQUIPMENT EDITOR" && run.session.toRead.has_value() &&
                             run.session.loaded.records.empty();
    };
    run.keyboard.onWait = [&] { ++waits; };
    Console console{run.screen, run.keyboard};
    const FileResult read = ShowTitle(console, run.session);
    EXPECT_EQ(presents, 1) << c.what;
    EXPECT_TRUE(titleUpBeforeTheRead) << c.what;
    EXPECT_EQ(waits, 0) << c.what;
    EXPECT_EQ(read.failure, c.failure) << c.what;
    EXPECT_FALSE(run.session.toRead.has_value()) << c.what;  // the lock is let go either way
    EXPECT_EQ(run.session.restOfStartUp, read.Ok()) << c.what;
    if (read.Ok()) {
      EXPECT_EQ(run.session.loaded.records.size(), 420u * kRecordSize) << c.what;
      continue;
    }
    FinishStartUp(run.session);  // as the end of the run calls it: nothing is left to finish
    EXPECT_EQ(UnitCount(run.session.units), 0) << c.what;
    EXPECT_TRUE(run.session.foundCopies.empty()) << c.what;
    // The whole run stops there too, its key unread and nothing written.
    SessionRun whole(checked());
    whole.Type(" ");
    whole.keyboard.onWait = [&] { ++waits; };
    EXPECT_TRUE(whole.Run(RunProgram)) << c.what;
    EXPECT_EQ(waits, 0) << c.what;
    EXPECT_EQ(whole.keyboard.Remaining(), 1u) << c.what;
    EXPECT_EQ(memory->Names(), before) << c.what;
  }
}

TEST(RunProgram, KeptCopiesFromEarlierRunsAreOfferedBeforeTheList) {
  ProgramRun run;
  run.session.foundCopies = {{.copy = {.path = "/games/UNITS.EQP.unsaved.1"}},
                             {.copy = {.path = "/games/UNITS.EQP.unsaved"}}};  // newest first
  run.Type(" ");
  ASSERT_FALSE(run.Run());
  EXPECT_EQ(run.Text(16, 11, 46), "Unsaved changes of an earlier run were kept in");
  EXPECT_EQ(run.Text(18, 11, 26), "/games/UNITS.EQP.unsaved.1");
  // Each is answered in turn, then the list draws its names over the cover.
  ProgramRun list;
  list.session.foundCopies = run.session.foundCopies;
  list.Type(" kk");
  ASSERT_FALSE(list.Run());
  EXPECT_EQ(list.Text(16, 2, 78), std::string(78, ' '));
  EXPECT_EQ(list.Text(32, 2, 78), std::string(78, ' '));
  EXPECT_EQ(list.screen.ForegroundAt(3, 3), 14);
  EXPECT_EQ(list.Text(23, 3, 7), "Unit 11");
  EXPECT_EQ(list.Text(25, 20, 7), "Unit 35");
  EXPECT_EQ(list.session.foundCopies.size(), 2u);
}

TEST(RunProgram, AFileThatCannotBeWrittenIsSaidBeforeTheList) {
  ProgramRun run;
  run.session.EquipmentFileName = "/games/UNITS.EQP";
  run.session.fileReadOnly = true;
  run.session.foundCopies = {{.copy = {.path = "/games/UNITS.EQP.unsaved"}}};
  run.Type(" ");
  ASSERT_FALSE(run.Run());
  EXPECT_EQ(run.Text(22, 11, 27), "This file cannot be written");
  EXPECT_EQ(run.Text(24, 11, 16), "/games/UNITS.EQP");
  EXPECT_EQ(run.screen.ForegroundAt(24, 11), 14);
  EXPECT_EQ(run.Text(26, 11, 60), "Units can be looked at and changed, but saving them here    ");
  EXPECT_EQ(run.Text(27, 11, 11), "will fail. ");
  EXPECT_EQ(run.Text(28, 11, 14), "Press any key.");
  // The next key goes on to the kept copy's window.
  ProgramRun next;
  next.session = run.session;
  next.Type("  ");
  ASSERT_FALSE(next.Run());
  EXPECT_EQ(next.Text(16, 11, 46), "Unsaved changes of an earlier run were kept in");
  ProgramRun writable;
  writable.Type(" ");
  ASSERT_FALSE(writable.Run());
  EXPECT_EQ(writable.Text(22, 2, 78), std::string(78, ' '));
}

TEST(RunProgram, TheJournalHoldsWhatTheScreenShowsAndGoesWhenTheUserLeaves) {
  struct Case {
    const char* what;
    std::initializer_list<Key> leave;
    bool saved;
  };
  const Case cases[] = {
      {.what = "quit without saving", .leave = {keys::Escape, keys::Right, keys::Enter, keys::Enter}, .saved = false},
      {.what = "saved", .leave = {keys::Escape, keys::Enter, keys::Enter}, .saved = true},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string file = folder.File("UNITS.EQP");
    SessionRun run(LoadedSession(file, 5));
    const std::string original = ReadFileBytes(file);
    run.Type(" c").Press({keys::Down}).Type("p").Press(c.leave);  // unit 1 pasted onto unit 2
    bool journalBeforeLeaving = false;
    const bool quit = run.Run([&](Console& console, Session& session) {
      // The frame calls the hook before each blocking wait; the scripted keyboard does it here.
      run.keyboard.onWait = [&] {
        if (console.notes.beforeWait) console.notes.beforeWait();
        if (run.keyboard.Remaining() == c.leave.size()) journalBeforeLeaving = std::filesystem::exists(file + ".journal");
      };
      RunProgram(console, session);
    });
    ASSERT_TRUE(quit) << c.what;
    EXPECT_TRUE(journalBeforeLeaving) << c.what;
    EXPECT_EQ(ReadFileBytes(file) == original, !c.saved) << c.what;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << c.what << ": only the file";
  }
}

// With the journal's syncs on their own thread behind a slow disk: at each key wait the journal holds
// every change written, its sync asked for; leaving, saving and rescuing wait for the sync in flight,
// and no journal or copy is closed, cut or removed under it.
TEST(RunProgram, EachJournalWriteIsDoneBeforeTheKeyWaitAndItsSyncEndsBeforeTheRunDoes) {
  struct Case {
    const char* what;
    std::initializer_list<Key> leave;  // none: the keys run out, and the changes are rescued
  };
  const Case cases[] = {
      {.what = "quit without saving", .leave = {keys::Escape, keys::Right, keys::Enter, keys::Enter}},
      {.what = "saved", .leave = {keys::Escape, keys::Enter, keys::Enter}},
      {.what = "rescued", .leave = {}},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string file = folder.File("UNITS.EQP");
    SessionRun run(LoadedSession(file, 5));
    const std::shared_ptr<FileSystem> disk = run.session.files;
    auto slow = std::make_shared<SlowSyncFileSystem>(*disk, std::chrono::milliseconds(300));
    run.session.files = slow;
    run.session.journal.syncAside = true;
    // Unit 1 pasted onto unit 2 (a new journal), then onto unit 3 (appended); every sync the worker's.
    run.Type(" c").Press({keys::Down}).Type("p").Press({keys::Down}).Type("p").Press(c.leave);
    int waitsWithAJournal = 0;
    int syncsEndedAtTheFirst = -1;  // at the wait for the key after the change that made the journal
    const bool left = run.Run([&](Console& console, Session& session) {
      run.keyboard.onWait = [&] {
        if (console.notes.beforeWait) console.notes.beforeWait();
        if (session.journal.path.empty()) return;
        if (++waitsWithAJournal == 1) syncsEndedAtTheFirst = slow->Now().ended;
        EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(session.journal.path)), session.journal.end)
            << c.what;
      };
      RunProgram(console, session);
    });
    if (!left) {
      EXPECT_NE(KeepUnsavedChanges(run.session).find("written to"), std::string::npos) << c.what;
    }
    EXPECT_EQ(left, c.leave.size() != 0) << c.what;
    EXPECT_GT(waitsWithAJournal, 0) << c.what;
    EXPECT_EQ(syncsEndedAtTheFirst, 0) << c.what;
    const SlowSyncFileSystem::Counts counts = slow->Now();
    EXPECT_TRUE(counts.onOtherThread) << c.what;
    EXPECT_EQ(counts.ended, counts.begun) << c.what;
    EXPECT_FALSE(counts.touchedUnderSync) << c.what;
  }
}

TEST(EndedEarly, UnsavedChangesGoToACopyBesideTheFile) {
  TempFolder folder;
  const std::string file = folder.File("UNITS.EQP");
  Session session = LoadedSession(file, 5);
  const std::string bytes = ReadFileBytes(file);
  EXPECT_EQ(KeepUnsavedChanges(session), "");  // nothing unsaved, nothing written
  EXPECT_FALSE(std::filesystem::exists(file + ".unsaved"));

  UnitAt(session.units, 5).Stats.Range = 9;
  MakeUnsaved(session.history, session.units);
  EXPECT_EQ(KeepUnsavedChanges(session), "; unsaved changes were written to " + file + ".unsaved");
  EXPECT_EQ(ReadFileBytes(file), bytes);
  std::string expected = bytes;
  expected[RecordOffset(5) + 32] = 9;
  EXPECT_EQ(ReadFileBytes(file + ".unsaved"), expected);

  // The copy comes from memory: a deleted file loses nothing, and an existing copy is never overwritten.
  std::filesystem::remove(file);
  EXPECT_EQ(KeepUnsavedChanges(session), "; unsaved changes were written to " + file + ".unsaved.1");
  EXPECT_EQ(ReadFileBytes(file + ".unsaved.1"), expected);
  EXPECT_EQ(ReadFileBytes(file + ".unsaved"), expected);

  // The copy holds the journal's work: the journal goes, so the work is not offered twice.
  SyncSessionJournal(session);
  ASSERT_TRUE(std::filesystem::exists(file + ".journal"));
  EXPECT_EQ(KeepUnsavedChanges(session), "; unsaved changes were written to " + file + ".unsaved.2");
  EXPECT_FALSE(std::filesystem::exists(file + ".journal"));
}

TEST(EndedEarly, ACopyWrittenAfterAFailedSaveIsNotWrittenAgain) {
  TempFolder folder;
  const std::string file = folder.File("UNITS.EQP");
  Session session = LoadedSession(file, 5);
  UnitAt(session.units, 5).Stats.Range = 9;
  MakeUnsaved(session.history, session.units);
  ASSERT_EQ(KeepUnsavedChanges(session), "; unsaved changes were written to " + file + ".unsaved");
  session.copiesWritten = {file + ".unsaved"};  // as W after a refused save leaves it

  // The same units: named again, nothing written.
  EXPECT_EQ(KeepUnsavedChanges(session), "; unsaved changes are in " + file + ".unsaved");
  EXPECT_FALSE(std::filesystem::exists(file + ".unsaved.1"));
  // Changed since: a new copy.
  UnitAt(session.units, 4).Stats.Range = 8;
  MakeUnsaved(session.history, session.units);
  EXPECT_EQ(KeepUnsavedChanges(session), "; unsaved changes were written to " + file + ".unsaved.1");
}

/// A file of 5 units in memory, loaded; every file created after that is refused while `refused`.
struct FullDisk {
  explicit FullDisk(const std::string& bytes = MakeEquipmentFile({.unitCount = 5})) {
    memory.Put(kFile, bytes);
    session.files = faulty;
    session.EquipmentFileName = kFile;
    session.rescuePlaces = {.stateHome = "/state", .home = "/home/ann", .temporary = "/tmp"};
    session.units = CreateUnitTable(6);
    EXPECT_EQ(LoadUnits(memory, session.units, kFile, session.loaded).failure, "");
  }
  /// Nothing can be created or written while `refused`, as on a full disk.
  void Refuse(bool refused) {
    faulty->refusedPrefix = refused ? "/" : "";
    faulty->writeBudget = refused ? 0 : -1;
  }

  static constexpr const char* kFile = "/games/UNITS.EQP";
  MemoryFileSystem memory;
  std::shared_ptr<FaultyFileSystem> faulty = std::make_shared<FaultyFileSystem>(memory);
  Session session;
};

// The bytes after the last record come only from the file as it was loaded: one resized in place since
// (the same file, another length) gives the copy none of them, and the note says so.
TEST(EndedEarly, TheCopyOfAFileResizedInPlaceLeavesOutTheBytesAfterTheRecordsAndSaysSo) {
  const std::string loaded = MakeEquipmentFile({.unitCount = 5, .trailingBytes = "TRAILER"});
  const std::string records = loaded.substr(0, static_cast<std::size_t>(RecordOffset(6)));
  const std::string copy = std::string(FullDisk::kFile) + ".unsaved";
  const std::string leftOut = " (without the 7 bytes after the last record: the file is no longer the one loaded)";
  const struct {
    const char* what;
    std::string now;  // the file's bytes at the end, written in place
    bool trailerKept;
  } cases[] = {
      {"as loaded", loaded, true},
      {"grown in place", loaded + "MORE", false},
      {"shrunk in place", loaded.substr(0, loaded.size() - 3), false},
  };
  for (const auto& c : cases) {
    FullDisk disk(loaded);
    UnitAt(disk.session.units, 5).Stats.Range = 9;
    MakeUnsaved(disk.session.history, disk.session.units);
    disk.memory.Rewrite(FullDisk::kFile, c.now);
    EXPECT_EQ(KeepUnsavedChanges(disk.session),
              "; unsaved changes were written to " + copy + (c.trailerKept ? "" : leftOut))
        << c.what;
    std::string expected = c.trailerKept ? loaded : records;
    expected[RecordOffset(5) + 32] = 9;
    EXPECT_TRUE(disk.memory.Bytes(copy) == expected) << c.what;
    EXPECT_TRUE(disk.memory.Bytes(FullDisk::kFile) == c.now) << c.what;
  }
}

/// Plays a test keyboard's keys and calls `beforeWait` before each wait, timed pauses included, as the
/// terminal's frame calls its hook before it blocks.
class HookedKeyboard : public Keyboard {
 public:
  HookedKeyboard(TestKeyboard& keys, std::function<void()> beforeWait)
      : keys_(keys), beforeWait_(std::move(beforeWait)) {}
  Key WaitKey() override {
    beforeWait_();
    return keys_.WaitKey();
  }
  std::optional<Key> ReadKey() override { return keys_.ReadKey(); }
  bool KeyWaitingWithin(int milliseconds) override {
    beforeWait_();
    return keys_.KeyWaitingWithin(milliseconds);
  }

 private:
  TestKeyboard& keys_;
  std::function<void()> beforeWait_;
};

// What a kill -9 during a key wait finds must be written already; where the journal syncs inline (a
// file system only one thread may call), each write is synced before the program waits too, and what
// the journal holds is what was shown.
TEST(NoCrashCopy, EachJournalWriteIsSyncedBeforeTheNextKeyWait) {
  FullDisk disk;
  const UnitTable loaded = disk.session.units;
  SessionRun run(disk.session);
  // Pasted onto unit 2 (a new journal), then unit 3 (appended), undone twice (the journal goes with the
  // last change, and the list is back on unit 2), then pasted onto unit 3 again (a new journal again).
  run.Keys(" cvpvpuuvp");
  const FaultyFileSystem& log = *disk.faulty;
  std::vector<std::size_t> waits;  // where in the log each key wait came
  Console* shown = nullptr;
  HookedKeyboard keyboard(run.keyboard, [&] {
    if (shown->notes.beforeWait) shown->notes.beforeWait();
    waits.push_back(log.log.size());
    const Session& session = run.session;
    if (!HasUnsavedChanges(session.history)) return;
    ASSERT_FALSE(session.journal.path.empty()) << "wait " << waits.size();
    UnitTable restored = loaded;
    for (const auto& [unit, touched] : ReadProvenanceBytes(disk.memory.Bytes(session.journal.path)).units) {
      UnitAt(restored, unit) = SplitRecord(touched.ours);
    }
    EXPECT_TRUE(RecordBytes(restored) == RecordBytes(session.units)) << "wait " << waits.size();
  });
  Console console{run.screen, keyboard};
  shown = &console;
  EXPECT_THROW(RunProgram(console, run.session), ScriptedKeyboard::ScriptEnded);
  int journalWrites = 0;
  for (std::size_t i = 0; i < log.log.size(); ++i) {
    if (log.log[i] != "WriteAt" || !log.paths[i].ends_with(kJournalSuffix)) continue;
    ++journalWrites;
    const auto wait = std::upper_bound(waits.begin(), waits.end(), i);
    ASSERT_NE(wait, waits.end()) << "write " << i << " with no wait after it";
    bool synced = false;
    for (std::size_t j = i + 1; j < *wait && !synced; ++j) {
      synced = log.log[j] == "Sync" && log.paths[j] == log.paths[i];
    }
    EXPECT_TRUE(synced) << "the journal write at call " << i << " is not synced before the wait at call " << *wait;
  }
  EXPECT_EQ(journalWrites, 4);  // two journals begun, one step appended to the first, its undo another
  EXPECT_EQ(UnitAt(run.session.units, 3).Name, UnitAt(run.session.units, 1).Name);
}

// A save refused (another file has taken the name), then leaving where no rescue copy can be written:
// the journal holds the changes, stays, and the next start offers it.
TEST(EndedEarly, ARefusedSaveLeftWithNoRoomForACopyKeepsTheJournalForTheNextStart) {
  FullDisk disk;
  disk.memory.Put(FullDisk::kFile, disk.memory.Bytes(FullDisk::kFile));  // the same bytes, another file
  SessionRun run(disk.session);
  // Unit 1 pasted onto unit 2; Esc, Yes: refused, any key; Esc, No, Yes to Really quit?
  run.Keys(" cvpXE X>EE");
  ASSERT_TRUE(run.Run(RunProgram));
  ASSERT_TRUE(run.session.saveRefused);
  disk.Refuse(true);
  const std::string journal = std::string(FullDisk::kFile) + ".journal";
  const std::string note = LeaveAfterRefusedSave(run.session);
  EXPECT_TRUE(note.starts_with("kestedit: " + std::string(FullDisk::kFile) +
                               " could not be saved; unsaved changes are in the journal " + journal + " ("))
      << note;
  // The process ends; the next start finds the journal and what it would restore.
  ASSERT_EQ(disk.memory.Close(run.session.journal.handle), 0);
  disk.Refuse(false);
  UnitTable now = CreateUnitTable(6);
  LoadedFile loadedNow;
  ASSERT_EQ(LoadUnits(disk.memory, now, FullDisk::kFile, loadedNow).failure, "");
  const std::vector<KeptCopy> copies =
      KeptCopiesOf(disk.memory, FullDisk::kFile, now, loadedNow, disk.session.rescuePlaces);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].path, journal);
  EXPECT_EQ(copies[0].problem, "");
  ASSERT_EQ(copies[0].changes.size(), 1u);
  EXPECT_EQ(copies[0].changes[0].unit, 2);
  EXPECT_EQ(SplitRecord(copies[0].changes[0].after).Name, UnitAt(now, 1).Name);
}

TEST(NoCrashCopy, AWindowSaysOnceWhyAndTheKeyLineUntilAJournalIsWrittenAgain) {
  FullDisk disk;
  SessionRun run(disk.session);
  // Unit 1 pasted onto unit 2, the window closed, then pasted onto units 3, 4 and 5.
  run.Keys(" cvp vpvpvp");
  constexpr std::size_t kWrittenAgain = 8;  // the disk has room while this key is acted on
  struct Seen {
    std::size_t beforeKey;
    bool window;
    std::string_view keyLine;
  };
  // The warning wins room over the hints, as the unsaved mark does.
  const Seen seen[] = {
      {.beforeKey = 4, .window = true,
       .keyLine = "any key: continue       no crash copy  /games/UNITS.EQP * 1 changed  unit 2 of 5"},
      {.beforeKey = 5, .window = false,
       .keyLine = "arrows move  Esc leave  F1 help  no crash copy  ....EQP * 1 changed  unit 2 of 5"},
      // Told once: a later change without a journal keeps to the key line.
      {.beforeKey = 7, .window = false,
       .keyLine = "arrows move  Esc leave  F1 help  no crash copy  ....EQP * 2 changed  unit 3 of 5"},
      {.beforeKey = 9, .window = false,
       .keyLine = "arrows move  Esc leave  F1 help        /games/UNITS.EQP * 3 changed  unit 4 of 5"},
      {.beforeKey = 11, .window = false,
       .keyLine = "arrows move  Esc leave  F1 help  no crash copy  ....EQP * 4 changed  unit 5 of 5"},
  };
  const std::size_t keyCount = run.keyboard.Remaining();
  std::vector<std::string> keyLines(keyCount + 1);
  std::vector<std::string> headings(keyCount + 1);
  Console console{run.screen, run.keyboard};
  run.keyboard.onWait = [&] {
    const std::size_t next = keyCount - run.keyboard.Remaining();
    disk.Refuse(next != kWrittenAgain);
    keyLines[next] = KeyLineText(console.notes, 80);
    headings[next] = run.Text(22, 11, 42);
    if (next == 4) {
      const std::string reason = "The journal could not be written: " + SystemReason(EACCES);
      EXPECT_EQ(run.Text(24, 11, 16), FullDisk::kFile);
      EXPECT_EQ(run.Colour(24, 11, 16), Yellow);
      EXPECT_EQ(run.Text(25, 11, static_cast<int>(reason.size())), reason);
      EXPECT_EQ(run.Text(26, 11, 59), "A kill or a power cut would lose the changes not yet saved;");
      EXPECT_EQ(run.Text(27, 11, 55), "saving keeps them. Each change tries the journal again.");
      EXPECT_EQ(run.Text(28, 11, 14), "Press any key.");
    }
  };
  EXPECT_THROW(RunProgram(console, run.session), ScriptedKeyboard::ScriptEnded);
  for (const Seen& s : seen) {
    EXPECT_EQ(headings[s.beforeKey] == "No crash copy holds the unsaved changes of", s.window) << s.beforeKey;
    EXPECT_EQ(keyLines[s.beforeKey], s.keyLine) << s.beforeKey;
  }
  EXPECT_EQ(UnitAt(run.session.units, 5).Name, UnitAt(run.session.units, 1).Name);  // every change made
}

TEST(NoCrashCopy, TheNoteAtTheEndSaysHowTheJournalStands) {
  FullDisk disk;
  Session& session = disk.session;
  EXPECT_EQ(JournalTroubleNote(session), "");
  disk.Refuse(true);
  MakeUnsaved(session.history, session.units);
  SyncSessionJournal(session);
  EXPECT_EQ(JournalTroubleNote(session),
            "kestedit: the journal of unsaved changes could not be written (" + SystemReason(EACCES) + ")");
  disk.Refuse(false);
  MakeUnsaved(session.history, session.units);
  SyncSessionJournal(session);
  EXPECT_EQ(JournalTroubleNote(session), "kestedit: for a while the journal of unsaved changes could not be written (" +
                                             SystemReason(EACCES) + ")");
}

TEST(EndedEarly, WithNoRescueCopyTheJournalThatHoldsTheChangesIsNamedAndKept) {
  struct Case {
    const char* what;
    bool journalled;       // the journal was written before the end
    bool lastWriteFails;   // ... but not the change made after it
    std::string note;
  };
  const std::string journal = std::string(FullDisk::kFile) + ".journal";
  const std::string noCopy = "no rescue copy could be written";
  const Case cases[] = {
      {"the journal holds them", true, false, "; unsaved changes are in the journal " + journal + " ("},
      {"no journal either", false, false, "; unsaved changes were lost: "},
      {"the journal lacks the last change", true, true, "; unsaved changes were lost: "},
  };
  for (const Case& c : cases) {
    FullDisk disk;
    Session& session = disk.session;
    UnitAt(session.units, 5).Stats.Range = 9;
    MakeUnsaved(session.history, session.units);
    disk.Refuse(!c.journalled);
    SyncSessionJournal(session);
    if (c.lastWriteFails) {
      disk.faulty->writeBudget = 0;
      UnitAt(session.units, 4).Stats.Range = 8;
      MakeUnsaved(session.history, session.units);
    }
    disk.Refuse(true);
    const std::string note = KeepUnsavedChanges(session);
    EXPECT_TRUE(note.starts_with(c.note)) << c.what << ": " << note;
    EXPECT_NE(note.find(c.journalled && !c.lastWriteFails ? noCopy : SystemReason(EACCES)), std::string::npos)
        << c.what << ": " << note;
    EXPECT_EQ(note.find(SystemReason(EACCES)), note.rfind(SystemReason(EACCES))) << c.what << ": said once: " << note;
    EXPECT_EQ(note.find(noCopy), note.rfind(noCopy)) << c.what << ": said once: " << note;
    EXPECT_EQ(disk.memory.Has(journal), c.journalled) << c.what;
  }
}

TEST(EndedEarly, ACopyWhoseNameMayNotLastLeavesTheJournalAndSaysWhy) {
  const std::string journal = std::string(FullDisk::kFile) + ".journal";
  for (const bool syncs : {true, false}) {
    FullDisk disk;
    Session& session = disk.session;
    UnitAt(session.units, 5).Stats.Range = 9;
    MakeUnsaved(session.history, session.units);
    SyncSessionJournal(session);
    ASSERT_TRUE(disk.memory.Has(journal));
    disk.faulty->failEvery = syncs ? "" : "SyncFolderOf";
    const std::string note = KeepUnsavedChanges(session);
    const std::string written = "; unsaved changes were written to " + std::string(FullDisk::kFile) + ".unsaved";
    EXPECT_EQ(note, syncs ? written
                          : written + " (its folder could not be synced, so a power cut may lose it: " +
                                SystemReason(ENOSPC) + "; the journal " + journal + " holds them too)");
    EXPECT_EQ(disk.memory.Has(journal), !syncs);
  }
}

TEST(EndedEarly, NoteAndStatus) {
  EXPECT_EQ(EndedEarlyNote(15, "; unsaved changes were written to X.unsaved"),
            "kestedit: ended by " + EndSignalName(15) + "; unsaved changes were written to X.unsaved");
  EXPECT_EQ(EndedEarlyNote(0, ""), "kestedit: ended because the terminal went away");
  EXPECT_EQ(EndedEarlyStatus(15), 143);
  EXPECT_EQ(EndedEarlyStatus(2), 130);
  EXPECT_EQ(EndedEarlyStatus(0), 1);
}

}  // namespace
}  // namespace kest
