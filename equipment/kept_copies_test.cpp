/*
 * Checks, on a file system held in memory, how copies left by earlier runs are found, judged,
 * replayed onto the present file, ordered and removed. A fixture loads a small equipment file and
 * leaves an edit behind as a journal, a rescue copy or a crash copy. A test then alters the file,
 * the copy or a folder and asks what a new start would be offered. The copy has to be written
 * before the alteration, since its provenance records the file it began on. Tests built as tables
 * make a fresh fixture for each row, so one row's alteration cannot reach the next.
 */
#include "equipment/kept_copies.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "equipment/journal.h"
#include "testing/memory_files.h"
#include "tools/demo_file.h"

namespace kest {
namespace {

constexpr const char* kFile = "/games/UNITS.EQP";
// With stateHome empty the state folder comes from home, and kState below has to spell out that
// same folder: tests that refuse new files beside the equipment file expect the copy's path to
// begin with it.
const RescuePlaces kPlaces = {.stateHome = "", .home = "/home/ann", .temporary = "/tmp"};
const std::string kState = "/home/ann/.local/state/kestedit";

/// Every way a run leaves its work: its journal when killed, a rescue copy when it ends early
/// (or W after a failed save), and the crash handler's copy.
enum class Made { Journal, Rescue, Crash };
constexpr Made kEveryKind[] = {Made::Journal, Made::Rescue, Made::Crash};

const char* NameOf(Made made) {
  switch (made) {
    case Made::Journal:
      return "journal";
    case Made::Rescue:
      return "rescue copy";
    case Made::Crash:
      return "crash copy";
  }
  // No enumerator gets here; the line gives a result for a value outside the enum, as the switch
  // has no default.
  return "";
}

/// A name of 20 bytes as the file holds it.
std::string Named(const std::string& name) { return name + std::string(20 - name.size(), '\0'); }

/// One step of an edit: a change to one unit.
struct Step {
  // Units are numbered from 1, because record 0 of the file is the marker record.
  int unit;
  // Edits the unit in place; Make takes the unit's record before and after the call to build the
  // history.
  std::function<void(Unit&)> change;
};

/// A file of 12 units in memory, loaded.
struct KeptFixture {
  MemoryFileSystem disk;
  // 13 records: the marker record and 12 units. A file with 11 units needs a table of 12.
  UnitTable table = CreateUnitTable(13);
  LoadedFile loaded;
  std::string name;

  // Writes the file and loads it at once, so that loaded describes the file as every later copy
  // takes it for its base. An empty failure text means the load succeeded.
  explicit KeptFixture(const std::string& fileName = kFile) : name(fileName) {
    disk.Put(fileName, MakeEquipmentFile({.unitCount = 12, .seed = 8}));
    EXPECT_EQ(LoadUnits(disk, table, fileName, loaded).failure, "");
  }
  /// A rescue copy of the table with unit `unit`'s Cost set to `cost`; the table is left as loaded.
  std::string RescueWith(int unit, int cost) {
    // Edits a copy of the table, so two calls in one test give independent copies: a second call
    // does not carry the first call's Cost.
    UnitTable edited = table;
    UnitAt(edited, unit).Stats.Cost = static_cast<std::int16_t>(cost);
    const RescueResult rescue = WriteRescue(disk, edited, loaded, name, kPlaces);
    EXPECT_TRUE(rescue.written.Ok()) << rescue.written.failure;
    return rescue.path;
  }
  /// The copy `made` leaves of `steps` made on the file as loaded, opened as `openedAs` and written
  /// through `through` (the disk when null); the table is left as loaded.
  std::string Make(Made made, const std::vector<Step>& steps, const std::string& openedAs,
                   FileSystem* through = nullptr) {
    // Only the writing of the copy goes through this file system. A test passes one that refuses a
    // folder here to push the copy elsewhere, and still looks at the result on disk.
    FileSystem& files = through != nullptr ? *through : disk;
    UnitTable edited = table;
    UnitHistory history;
    for (const Step& step : steps) {
      // The record is taken from the edited table, not the loaded one, so a second step on the
      // same unit starts from what the first step left.
      const RawRecord before = BuildRecord(UnitAt(edited, step.unit));
      step.change(UnitAt(edited, step.unit));
      RecordChange(history, step.unit, before, BuildRecord(UnitAt(edited, step.unit)));
    }
    if (made == Made::Journal) {
      Journal journal;
      SyncJournal(journal, files, history, edited, openedAs, loaded, kPlaces);
      EXPECT_EQ(journal.written.failure, "");
      // Closing the handle gives up the journal's lock. While it is held the journal counts as a
      // running editor's, and KeptCopiesOf would not offer it.
      EXPECT_EQ(disk.Close(journal.handle), 0);  // the run was killed
      return journal.path;
    }
    if (made == Made::Rescue) {
      const RescueResult rescue = WriteRescue(files, edited, loaded, openedAs, kPlaces);
      EXPECT_TRUE(rescue.written.Ok()) << rescue.written.failure;
      return rescue.path;
    }
    // The work is done in two parts: everything that needs the table, the history and the file
    // system is handed over here, and the write after the crash gets nothing but the prepared
    // result.
    const CrashRescue crash = PrepareCrashRescue(files, edited, loaded, history, openedAs, kPlaces);
    const char* note = WriteRescueAfterCrash(crash);
    EXPECT_NE(note, nullptr);
    const std::string prefix = "kestedit: unsaved changes were written to ";
    const std::string written = note != nullptr ? note : "";
    // The path is read out of the note itself: the 42 characters of the prefix are skipped and one
    // closing character is dropped, so a note of 42 + n + 1 characters gives a path of n.
    return written.substr(prefix.size(), written.size() - prefix.size() - 1);
  }
  /// The units of the file as it is on disk now.
  UnitTable Now(LoadedFile& loadedNow, int records = 13) {
    // The record count has to fit the file as it is now, marker included, or the load does not
    // succeed and the expectation below reports it.
    UnitTable now = CreateUnitTable(records);
    EXPECT_EQ(LoadUnits(disk, now, name, loadedNow).failure, "");
    return now;
  }
  /// What start-up finds for the file opened as `openedAs`.
  std::vector<KeptCopy> Offered(const std::string& openedAs = kFile, int records = 13) {
    LoadedFile loadedNow;
    // The units are loaded through the fixture's own name while the search below is given
    // openedAs, so a test can ask for the copies through a link to the same file.
    const UnitTable now = Now(loadedNow, records);
    return KeptCopiesOf(disk, openedAs, now, loadedNow, kPlaces);
  }
  /// The file's records rewritten in place with `change` made to its units, as another program does.
  void ChangeInPlace(const std::function<void(UnitTable&)>& change) {
    // Starts from the table as loaded, not from the file on disk, so a second call undoes what the
    // first one changed.
    UnitTable theirs = table;
    change(theirs);
    // Rewrite keeps the file's identity, where Put at the same name makes another file of it. The
    // tests lean on this difference: a rewritten file has changed since, a put one is another
    // file.
    disk.Rewrite(name, loaded.head + RecordBytes(theirs));
  }
};

/// The two steps every kind of copy in the replay table holds: Cost of unit 3, then the name of unit 5.
const std::vector<Step> kTwoSteps = {
    {3, [](Unit& u) { u.Stats.Cost = 40; }},
    {5, [](Unit& u) { u.Name = Named("Ours"); }},
};

// Each kind of copy is made from the same two steps, the file or the copy is then altered in one
// of six ways, and the offered copy is compared with a restore worked out by hand: 18 runs in all.
TEST(KeptCopies, EveryKindOfCopyReplaysOntoTheFileAsItIsNow) {
  struct Shape {
    const char* what;
    std::function<void(KeptFixture&, const std::string& copy)> then;  // what happens after the copy was written
    int records = 13;
    // Left empty in the rows that expect a problem from every kind of copy; the loop moves on
    // before it would call it.
    std::function<void(UnitTable&)> restored;  // the file as it is now, restored, from the file as it is now
    std::vector<int> units;                     // the units the restore changes
    bool changedSince = false;
    int theirs = 0;
    std::size_t both = 0;
    bool otherFile = false;
    std::string problem;
    std::string rescueProblem;  // where a rescue copy differs from a journal: its own bytes cut short
  };
  // The copy's two fields set over whatever the file holds now; other fields keep the file's
  // present values.
  const auto ours = [](UnitTable& t) {
    UnitAt(t, 3).Stats.Cost = 40;
    UnitAt(t, 5).Name = Named("Ours");
  };
  const Shape shapes[] = {
      {.what = "exact base", .then = [](KeptFixture&, const std::string&) {}, .restored = ours, .units = {3, 5}},
      {.what = "changed since: only theirs, only ours and both-changed fields",
       .then =
           [](KeptFixture& f, const std::string&) {
             // One change of each sort. In unit 3 the restored record has to carry both Cost 40
             // from the copy and Movement 9 from the file.
             f.ChangeInPlace([](UnitTable& t) {
               UnitAt(t, 3).Stats.Movement = 9;     // only theirs, in a unit the copy changes
               // Both sides changed this field since the base. The restore takes the copy's name,
               // and the field is reported in bothChanged.
               UnitAt(t, 5).Name = Named("Theirs");  // both
               // Unit 7 must stay out of the changes: the expected units are 3 and 5, so Cost 1
               // survives a restore.
               UnitAt(t, 7).Stats.Cost = 1;          // only theirs, a unit the copy leaves alone
             });
           },
       .restored = ours, .units = {3, 5}, .changedSince = true, .theirs = 1, .both = 1},
      {.what = "another unit count",
       .then = [](KeptFixture& f, const std::string&) {
         // Rewritten in place, so the identity still matches and the unit count alone stops the
         // restore.
         f.disk.Rewrite(kFile, MakeEquipmentFile({.unitCount = 11, .seed = 8}));
       },
       .records = 12, .problem = "it holds 12 units, the file 11"},
      {.what = "another file with other units at the name",
       .then = [](KeptFixture& f, const std::string&) {
         // Put gives the name a new identity and Movement 9 makes the units differ from the copy's
         // base. It takes both to refuse the copy: the next row has a new identity with the same
         // units and still restores.
         UnitTable theirs = f.table;
         UnitAt(theirs, 3).Stats.Movement = 9;
         f.disk.Put(kFile, f.loaded.head + RecordBytes(theirs));
       },
       .otherFile = true, .problem = "it was made for another file than the one now at this name"},
      {.what = "the same units under another identity",
       .then = [](KeptFixture& f, const std::string&) { f.disk.Put(kFile, f.disk.Bytes(kFile)); },
       .restored = ours, .units = {3, 5}, .otherFile = true},
      {.what = "torn",
       .then =
           [](KeptFixture& f, const std::string& copy) {
             // Three bytes off the end mean different things to the two formats. A journal loses
             // its last step, the name of unit 5, and still replays unit 3. A rescue copy still
             // has a count word of 13 but no longer the length for 13 records, so it is refused
             // whole.
             const std::string bytes = f.disk.Bytes(copy);
             f.disk.Rewrite(copy, bytes.substr(0, bytes.size() - 3));
           },
       .restored = [](UnitTable& t) { UnitAt(t, 3).Stats.Cost = 40; }, .units = {3},
       .rescueProblem = "it is too short for its 13 records"},
  };
  for (const Made made : kEveryKind) {
    for (const Shape& shape : shapes) {
      const std::string what = std::string(NameOf(made)) + ", " + shape.what;
      KeptFixture f;
      const std::string path = f.Make(made, kTwoSteps, kFile);
      shape.then(f, path);
      const std::vector<KeptCopy> copies = f.Offered(kFile, shape.records);
      ASSERT_EQ(copies.size(), 1u) << what;
      const KeptCopy& copy = copies[0];
      EXPECT_EQ(copy.path, path) << what;
      EXPECT_EQ(copy.kind, made == Made::Journal ? KeptCopy::Kind::Journal : KeptCopy::Kind::Rescue) << what;
      EXPECT_TRUE(copy.provenance) << what;
      // Crash copies are judged as rescue copies here, having the same format and the same kind.
      const bool rescueCut = made != Made::Journal && !shape.rescueProblem.empty();
      EXPECT_EQ(copy.problem, rescueCut ? shape.rescueProblem : shape.problem) << what;
      // A copy with a problem must offer no changes, so nothing of it can be restored by mistake.
      // The checks further down need a copy that can be replayed.
      if (rescueCut || !shape.problem.empty()) {
        EXPECT_TRUE(copy.changes.empty()) << what;
        EXPECT_EQ(copy.otherFile, shape.otherFile) << what;
        continue;
      }
      EXPECT_EQ(copy.unitsThen, 12) << what;
      EXPECT_EQ(copy.fileChangedSince, shape.changedSince) << what;
      EXPECT_EQ(copy.otherFile, shape.otherFile) << what;
      EXPECT_EQ(copy.theirsChanged, shape.theirs) << what;
      EXPECT_EQ(copy.bothChanged.size(), shape.both) << what;
      LoadedFile loadedNow;
      // The expected units begin as the file's present ones, and now keeps them unedited, because
      // each change is checked on both sides.
      UnitTable expected = f.Now(loadedNow);
      const UnitTable now = expected;
      shape.restored(expected);
      if (shape.changedSince) UnitAt(expected, 3).Stats.Movement = 9;  // what only the other program changed stays
      std::vector<int> units;
      for (const UnitChange& change : copy.changes) {
        units.push_back(change.unit);
        // The record before has to be the one in the file now, not the one in the copy's base, and
        // the record after has to be the merged one.
        EXPECT_TRUE(change.before == BuildRecord(UnitAt(now, change.unit))) << what << ": unit " << change.unit;
        EXPECT_TRUE(change.after == BuildRecord(UnitAt(expected, change.unit))) << what << ": unit " << change.unit;
      }
      // Compares the order as well: changes come in rising unit number.
      EXPECT_EQ(units, shape.units) << what;
    }
  }
}

TEST(KeptCopies, ACopyOfAnOlderVersionWithoutProvenanceShowsEveryDifference) {
  KeptFixture f;
  const std::string path = f.RescueWith(4, 77);
  // Without the file beside it a rescue copy no longer tells which units it changed, so it is
  // compared whole with the file.
  EXPECT_EQ(f.disk.Remove(path + ".origin"), 0);
  // A change the copy knows nothing of. It still holds unit 2's first Cost, which now differs from
  // 55, so unit 2 is listed next to unit 4.
  f.ChangeInPlace([](UnitTable& t) { UnitAt(t, 2).Stats.Cost = 55; });
  const std::vector<KeptCopy> copies = f.Offered();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_FALSE(copies[0].provenance);
  EXPECT_EQ(copies[0].problem, "");
  std::vector<int> units;
  for (const UnitChange& change : copies[0].changes) units.push_back(change.unit);
  EXPECT_EQ(units, (std::vector<int>{2, 4}));  // unit 2 back as the copy has it: it cannot know better
}

// Three copies are written in turn: unit 4 at 77, then unit 4 at 77 with unit 9 at 66, then unit 4
// at 78. The first is held by the second, while the third holds neither, since its record for unit
// 4 is another one.
TEST(KeptCopies, NewestFirstAndAnOlderCopyHeldByANewerOneNamesIt) {
  KeptFixture f;
  EXPECT_TRUE(f.Offered().empty());
  const std::string older = f.RescueWith(4, 77);
  UnitTable edited = f.table;
  UnitAt(edited, 4).Stats.Cost = 77;
  UnitAt(edited, 9).Stats.Cost = 66;
  const std::string newer = WriteRescue(f.disk, edited, f.loaded, kFile, kPlaces).path;
  const std::string other = f.RescueWith(4, 78);  // newest: unit 4 otherwise
  // Another program set unit 2's Cost since: every copy keeps it.
  f.ChangeInPlace([](UnitTable& t) { UnitAt(t, 2).Stats.Cost = 55; });
  const std::vector<KeptCopy> copies = f.Offered();
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_EQ(copies[0].path, other);
  EXPECT_EQ(copies[1].path, newer);
  EXPECT_EQ(copies[2].path, older);
  // The times have to differ strictly. The sort is stable, so copies with equal times would stay
  // in the order the search found them.
  EXPECT_GT(copies[0].writtenNanoseconds, copies[1].writtenNanoseconds);
  EXPECT_EQ(copies[0].heldBy, "");
  EXPECT_EQ(copies[1].heldBy, "");
  // The search for a holder runs from the newest copy down. The newest has unit 4 at 78, which
  // does not match 77, so the second copy is the first that holds this one.
  EXPECT_EQ(copies[2].heldBy, newer);  // unit 4 at 77, which the newer copy holds as well
  for (const KeptCopy& copy : copies) {
    EXPECT_TRUE(copy.fileChangedSince);
    EXPECT_TRUE(copy.bothChanged.empty());
    for (const UnitChange& change : copy.changes) EXPECT_NE(change.unit, 2) << copy.path << ": Cost 55 is kept";
  }
  // A copy with nothing left to change (the file holds its units) has no changes and names no copy.
  f.ChangeInPlace([](UnitTable& t) { UnitAt(t, 4).Stats.Cost = 78; });
  // The rewrite began from the loaded table, so unit 2 is back at its first Cost and unit 4 is at
  // 78, just as the newest copy has it.
  const std::vector<KeptCopy> again = f.Offered();
  ASSERT_EQ(again.size(), 3u);
  EXPECT_TRUE(again[0].changes.empty());
  // The newest copy is never compared with others. Any other copy without changes is skipped too,
  // as an empty list would count as held by every copy.
  EXPECT_EQ(again[0].heldBy, "");
}

TEST(KeptCopies, ACopyIsUsedOnlyWhenWhatWasOpenedIsTheUsersOwnInAFolderNoOneElseCanWrite) {
  struct Condition {
    const char* what;
    std::function<void(KeptFixture&, const std::string& copy)> make;
    // Whether the copy is listed at all. A name the search itself passes over is not listed; one
    // that is found but fails the checks on what was opened is listed with its problem.
    bool offered;
    std::string problem;
  };
  // Contents that could not pass for a copy, so if the swapped file were read, the problem would
  // name its contents and not its owner.
  const std::string crafted = "crafted by another user";
  const Condition conditions[] = {
      {.what = "all is well", .make = [](KeptFixture&, const std::string&) {}, .offered = true},
      {.what = "swapped for another user's between the look at its name and its open",
       .make = [&](KeptFixture& f, const std::string& copy) { f.disk.SwapBeforeOpen(copy, 2000, crafted); },
       .offered = true, .problem = "owned by another user"},
      {.what = "a second name",
       .make = [](KeptFixture& f, const std::string& copy) { EXPECT_EQ(f.disk.Link(copy, "/games/elsewhere"), 0); },
       .offered = true, .problem = "a file with another name too"},
      {.what = "writable by others",
       .make = [](KeptFixture& f, const std::string& copy) { f.disk.Put(copy, f.disk.Bytes(copy), 0666); },
       .offered = true, .problem = "writable by other users"},
      {.what = "in a folder its group can write",
       .make = [](KeptFixture& f, const std::string&) { f.disk.PutFolder("/games", 02775, f.disk.user); },
       .offered = true, .problem = "in a folder that other users can write to"},
      {.what = "in another user's folder",
       .make = [](KeptFixture& f, const std::string&) { f.disk.PutFolder("/games", 0755, 2000); },
       .offered = true, .problem = "in a folder that other users can write to"},
      {.what = "in a shared sticky folder",
       .make = [](KeptFixture& f, const std::string&) { f.disk.PutFolder("/games", 01777, 0); }, .offered = true},
      {.what = "a link", .make = [](KeptFixture& f, const std::string& copy) {
         // The genuine bytes are kept in another place and a link to them takes the copy's name,
         // so the link is the one thing wrong.
         f.disk.Put("/home/ann/kept", f.disk.Bytes(copy));
         EXPECT_EQ(f.disk.Remove(copy), 0);
         f.disk.PutLink(copy, "/home/ann/kept");
       },
       .offered = false},
      {.what = "another user's",
       .make = [](KeptFixture& f, const std::string& copy) { f.disk.PutOwnedBy(2000, copy, f.disk.Bytes(copy)); },
       .offered = false},
  };
  for (const Made made : {Made::Journal, Made::Rescue}) {
    for (const Condition& c : conditions) {
      const std::string what = std::string(NameOf(made)) + ": " + c.what;
      KeptFixture f;
      const std::string path = f.Make(made, kTwoSteps, kFile);
      c.make(f, path);
      const std::vector<KeptCopy> copies = f.Offered();
      ASSERT_EQ(copies.size(), c.offered ? 1u : 0u) << what;
      if (!c.offered) continue;
      EXPECT_EQ(copies[0].problem, c.problem) << what;
      // Holds in both directions: a problem goes with no changes, and a copy without a problem has
      // some.
      EXPECT_EQ(copies[0].changes.empty(), !c.problem.empty()) << what << ": never restored";
    }
  }
  // The record of a short name's path is read the same way: swapped, the copy is not this file's.
  const std::string longName = "/games/" + std::string(251, 'L') + ".EQP";
  // The last part of this name is 251 + 4 = 255 characters, the usual limit for a file name, so no
  // suffix fits after it. The copy gets a short name, and the file's path goes into a record
  // beside it.
  KeptFixture f(longName);
  const std::string path = f.RescueWith(3, 12);
  // The swapped record spells the right path but belongs to another user. It has to be ignored,
  // which leaves nothing to tie the copy to this file.
  f.disk.SwapBeforeOpen(path + ".path", 2000, WholePath(longName));
  EXPECT_TRUE(f.Offered(longName).empty());
}

TEST(KeptCopies, AreFoundThroughASymlinkOrAHardLinkOfTheFile) {
  struct Name {
    const char* what;
    std::function<void(MemoryFileSystem&)> make;
    std::string name;    // the file's other name
    std::string folder;  // where its copies go
  };
  // Through a symlink the copy goes beside the target. With a hard link neither name is the main
  // one, so the copy goes to the state folder under a name that comes from the file's identity.
  const Name names[] = {
      {.what = "a symlink", .make = [](MemoryFileSystem& d) { d.PutLink("/home/ann/link.EQP", kFile); },
       .name = "/home/ann/link.EQP", .folder = "/games/"},
      {.what = "a hard link", .make = [](MemoryFileSystem& d) { EXPECT_EQ(d.Link(kFile, "/home/ann/SECOND.EQP"), 0); },
       .name = "/home/ann/SECOND.EQP", .folder = kState + "/inode-"},
  };
  for (const Made made : kEveryKind) {
    for (const Name& n : names) {
      const std::string what = std::string(NameOf(made)) + " through " + n.what;
      KeptFixture f;
      n.make(f.disk);
      // Loaded again after the second name was made, so that the status in loaded takes account of
      // it.
      ASSERT_EQ(LoadUnits(f.disk, f.table, n.name, f.loaded).failure, "");  // as a run opened through that name loads it
      const std::string path = f.Make(made, kTwoSteps, n.name);
      EXPECT_TRUE(path.starts_with(n.folder)) << what << ": " << path;
      // Either name must lead to the same single copy, whichever of them the run that wrote it was
      // opened through.
      for (const std::string& openedAs : {std::string(kFile), n.name}) {
        const std::vector<KeptCopy> copies = f.Offered(openedAs);
        ASSERT_EQ(copies.size(), 1u) << what << ", opened as " << openedAs;
        EXPECT_EQ(copies[0].path, path) << what;
        EXPECT_EQ(copies[0].problem, "") << what;
        EXPECT_EQ(copies[0].changes.size(), 2u) << what;
      }
    }
  }
}

TEST(KeptCopies, ALengthPastAnyJournalsIsRefusedBeforeAByteIsRead) {
  for (const bool whole : {true, false}) {
    KeptFixture f;
    const std::string path = f.Make(Made::Journal, kTwoSteps, kFile);
    // The second round leaves no journal contents at all, so the refusal has to come from the
    // length and not from anything read.
    if (!whole) f.disk.Put(path, "", 0640);  // truncate -s 64G of an empty name
    // Sets the reported length alone: 64 shifted left by 30 is the 68719476736 named in the
    // problem.
    f.disk.SetApparentSize(path, std::int64_t{64} << 30);
    const std::vector<KeptCopy> copies = f.Offered();
    ASSERT_EQ(copies.size(), 1u) << whole;
    EXPECT_EQ(copies[0].problem, "it is 68719476736 bytes long, more than any journal holds") << whole;
    EXPECT_TRUE(copies[0].changes.empty());
  }
  // A rescue copy's provenance as long: named, not read.
  KeptFixture f;
  const std::string path = f.RescueWith(4, 77);
  f.disk.SetApparentSize(path + ".origin", std::int64_t{64} << 30);
  const std::vector<KeptCopy> copies = f.Offered();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].problem, "it is 68719476736 bytes long, more than any journal holds");
}

TEST(KeptCopies, ACopyThatCannotBeRestoredSaysWhy) {
  const struct {
    const char* what;
    std::string bytes;
    std::string problem;
  } cases[] = {
      {"another unit count", MakeEquipmentFile({.unitCount = 11, .seed = 8}), "it holds 11 units, the file 12"},
      {"no equipment file", "not a file of units, and long enough to be read as one",
       "not an equipment file (its first record is not \"RESERVED\")"},
      {"cut short", MakeEquipmentFile({.unitCount = 12, .seed = 8}).substr(0, 400),
       "it is too short for its 13 records"},
  };
  for (const auto& c : cases) {
    KeptFixture f;
    // The suffix alone makes this a rescue copy, and with no provenance beside it the file's own
    // bytes decide the outcome. Mode 0600 keeps the permission checks from refusing it first.
    f.disk.Put(std::string(kFile) + ".unsaved", c.bytes, 0600);
    const std::vector<KeptCopy> copies = f.Offered();
    ASSERT_EQ(copies.size(), 1u) << c.what;
    EXPECT_EQ(copies[0].problem, c.problem) << c.what;
    EXPECT_TRUE(copies[0].changes.empty()) << c.what;
  }
}

TEST(KeptCopies, RemovalTakesTheCopysFilesOnlyWhileItsNameLeadsToTheCopyRead) {
  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem&, const std::string& copy)> then;
    CopyRemoval removal;
  };
  const Case cases[] = {
      {"as listed", [](MemoryFileSystem&, const std::string&) {}, CopyRemoval::Removed},
      {"written to since", [](MemoryFileSystem& d, const std::string& copy) { d.Rewrite(copy, d.Bytes(copy) + "x"); },
       CopyRemoval::ChangedSince},
      {"another file at its name", [](MemoryFileSystem& d, const std::string& copy) { d.Put(copy, d.Bytes(copy), 0640); },
       CopyRemoval::ChangedSince},
      {"gone already", [](MemoryFileSystem& d, const std::string& copy) { EXPECT_EQ(d.Remove(copy), 0); }, CopyRemoval::Removed},
  };
  // Uses a name with no room for a suffix, so that removal also has the record of the path to take
  // away.
  const std::string longName = "/games/" + std::string(251, 'L') + ".EQP";
  for (const Made made : kEveryKind) {
    for (const Case& c : cases) {
      const std::string what = std::string(NameOf(made)) + ", " + c.what;
      KeptFixture f(longName);  // a short name: its record of the path goes with it too
      const std::string path = f.Make(made, kTwoSteps, longName);
      const std::vector<KeptCopy> copies = f.Offered(longName);
      ASSERT_EQ(copies.size(), 1u) << what;
      // The order is part of the comparison: the record of the path is entered first, then the
      // provenance, which a journal does not have because it carries its own.
      std::vector<std::string> also = {path + ".path"};
      if (made != Made::Journal) also.push_back(path + ".origin");
      EXPECT_EQ(copies[0].alsoRemoved, also) << what;
      // Runs after the copy was read, so copies[0].listed holds the earlier identity, size and
      // time. An added byte alters the size; putting the same bytes again alters the identity;
      // each is enough for ChangedSince.
      c.then(f.disk, path);
      const std::vector<std::string> before = f.disk.Names();
      EXPECT_EQ(RemoveKeptCopy(f.disk, copies[0]), c.removal) << what;
      if (c.removal == CopyRemoval::Removed) {
        // Nothing but the equipment file may be left. Where the copy was gone beforehand, the
        // files that go with it still have to be removed.
        EXPECT_EQ(f.disk.Names(), std::vector<std::string>{longName}) << what;
      } else {
        EXPECT_EQ(f.disk.Names(), before) << what << ": nothing removed";
      }
    }
  }
}

TEST(KeptCopies, ACopyOutsideTheFilesFolderIsNoWiderThanThatFolderLets) {
  struct Case {
    const char* what;
    std::uint32_t folder;       // the permissions of the file's folder, which refuses new files
    std::uint32_t permissions;  // of a copy of a 0644 file in the state folder
  };
  const Case cases[] = {
      {"a folder others may enter", 0755, 0600},
      {"a folder that is the owner's alone", 0700, 0644},
  };
  for (const Made made : kEveryKind) {
    for (const Case& c : cases) {
      const std::string what = std::string(NameOf(made)) + " beside " + c.what;
      KeptFixture f;
      f.disk.Put(kFile, f.disk.Bytes(kFile), 0644);
      // Put made a new file at the name, so the fixture's status has to be read again before a
      // copy is based on it.
      ASSERT_EQ(LoadUnits(f.disk, f.table, kFile, f.loaded).failure, "");
      f.disk.PutFolder("/games", c.folder, f.disk.user);
      FaultyFileSystem refusing(f.disk);
      // New files beside the equipment file are refused, which sends the copy to the state folder.
      refusing.refusedPrefix = "/games/";
      const std::string path = f.Make(made, {kTwoSteps[0]}, kFile, &refusing);
      ASSERT_TRUE(path.starts_with(kState)) << what << ": " << path;
      FileStatus status;
      ASSERT_EQ(f.disk.Status(path, false, status), 0) << what;
      EXPECT_EQ(status.permissions, c.permissions) << what;
    }
  }
}

TEST(KeptCopies, RunningEditorsAreKnownByTheirJournalsLock) {
  KeptFixture f;
  // A number of the test's own choosing, so it can be recognised when the running editor is
  // reported.
  f.disk.processId = 5150;
  EXPECT_EQ(f.disk.Link(kFile, "/home/ann/SECOND.EQP"), 0);  // known through either name
  ASSERT_EQ(LoadUnits(f.disk, f.table, kFile, f.loaded).failure, "");
  UnitTable edited = f.table;
  UnitHistory history;
  // Three changes to two different units: unitsChanged below has to be 2, as unit 3 counts once.
  for (const int unit : {3, 5, 3}) {
    const RawRecord before = BuildRecord(UnitAt(edited, unit));
    // Adding 1 makes each step alter the record, the second one on unit 3 included.
    UnitAt(edited, unit).Stats.Cost = static_cast<std::int16_t>(UnitAt(edited, unit).Stats.Cost + 1);
    RecordChange(history, unit, before, BuildRecord(UnitAt(edited, unit)));
  }
  Journal journal;
  // The journal's handle stays open from here, and with it the lock that marks a running editor.
  SyncJournal(journal, f.disk, history, edited, kFile, f.loaded, kPlaces);
  FileStatus created;
  EXPECT_EQ(f.disk.StatusOf(journal.handle, created), 0);
  for (const std::string& name : {std::string(kFile), std::string("/home/ann/SECOND.EQP")}) {
    const std::vector<RunningEditor> running = RunningEditorsOf(f.disk, name, kPlaces);
    ASSERT_EQ(running.size(), 1u) << name;
    EXPECT_EQ(running[0].journalPath, journal.path);
    EXPECT_EQ(running[0].processId, 5150);
    EXPECT_GT(running[0].sinceNanoseconds, 0);
    // The editor's start can be no later than the last write to its journal.
    EXPECT_LE(running[0].sinceNanoseconds, created.modifiedNanoseconds);
    EXPECT_EQ(running[0].unitsChanged, 2);
  }
  // A running editor's journal is not offered; once it is gone (killed), it is, and no editor runs.
  EXPECT_TRUE(f.Offered().empty());
  // Giving up the lock turns the same journal from a running editor's into a kept copy.
  EXPECT_EQ(f.disk.Close(journal.handle), 0);
  EXPECT_TRUE(RunningEditorsOf(f.disk, kFile, kPlaces).empty());
  EXPECT_EQ(f.Offered().size(), 1u);
  // Another start looking at the same kept journal at this moment is no running editor.
  FileHandle looking(f.disk);
  // This handle stays open through the checks below. Asking whether the journal is in use must
  // leave behind nothing that another start would take for an editor's lock.
  ASSERT_EQ(f.disk.Open(journal.path, OpenMode::ReadNoLink, 0, looking.handle), 0);
  ASSERT_FALSE(JournalInUse(f.disk, looking.handle));
  EXPECT_TRUE(RunningEditorsOf(f.disk, kFile, kPlaces).empty());
  EXPECT_EQ(f.Offered().size(), 1u);
}

TEST(KeptCopies, OrphanedCopiesAreThoseWhoseFileIsGoneOrAnotherFileNow) {
#ifdef _WIN32
  // A copy records its file's whole path as Windows spells it, which names no file of these in memory.
  GTEST_SKIP() << "the files in memory have POSIX names";
#endif
  struct Case {
    const char* what;
    std::function<void(KeptFixture&)> then;
    bool orphaned;
  };
  // A change in place keeps the identity, which settles the matter without a look at the units. In
  // the last row the identity differs, so the units are hashed and compared with the base, and a
  // different seed makes them differ.
  const Case cases[] = {
      {"the file as it was", [](KeptFixture&) {}, false},
      {"changed in place", [](KeptFixture& f) { f.ChangeInPlace([](UnitTable& t) { UnitAt(t, 2).Stats.Cost = 5; }); },
       false},
      {"gone", [](KeptFixture& f) { EXPECT_EQ(f.disk.Remove(kFile), 0); }, true},
      {"another file with other units", [](KeptFixture& f) {
         f.disk.Put(kFile, MakeEquipmentFile({.unitCount = 12, .seed = 9}));
       },
       true},
  };
  for (const Made made : kEveryKind) {
    for (const Case& c : cases) {
      const std::string what = std::string(NameOf(made)) + ", " + c.what;
      KeptFixture f;
      FaultyFileSystem refusing(f.disk);
      // The search for orphans covers the state and temporary folders, so a copy beside its file
      // would not be found.
      refusing.refusedPrefix = "/games/";  // so the copy goes to the state folder
      f.disk.PutFolder("/games", 0700, f.disk.user);
      const std::string path = f.Make(made, {kTwoSteps[0]}, kFile, &refusing);
      ASSERT_TRUE(path.starts_with(kState)) << what << ": " << path;
      c.then(f);
      const std::vector<OrphanedCopy> orphans = OrphanedCopies(f.disk, kPlaces);
      ASSERT_EQ(orphans.size(), c.orphaned ? 1u : 0u) << what;
      if (!c.orphaned) continue;
      EXPECT_EQ(orphans[0].path, path) << what;
      // The path comes from the copy's provenance, so it is known even when the file itself is
      // gone.
      EXPECT_EQ(orphans[0].filePath, kFile) << what;
      EXPECT_EQ(orphans[0].kind, made == Made::Journal ? KeptCopy::Kind::Journal : KeptCopy::Kind::Rescue) << what;
    }
  }
}

}  // namespace
}  // namespace kest
