// What each screen tells a terminal beside its cells: the rows to keep in view
// and the key line, as they stand when the screen waits for a key.
#include <gtest/gtest.h>

#include "app/app_test_support.h"
#include "app/run.h"
#include "console/key_line.h"
#include "testing/memory_files.h"

namespace kest {
namespace {

/// `keys` on the left and `status` on the right of an 80-column line.
std::string Line(std::string_view keys, std::string_view status) {
  std::string line(keys);
  // The keys take what the status leaves of the 80 columns: "UNITS.EQP  unit 1 of 420" has 24
  // characters, so the keys are padded to 56. Keys longer than that would be cut here without a
  // word, and a status of more than 80 characters would wrap the unsigned subtraction round to a
  // huge size.
  line.resize(80 - status.size(), ' ');
  return line + std::string(status);
}

// At 80 columns the hints the help lists give way, whole and from the end, before the status and the file's name.
constexpr std::string_view kList = "arrows move  Enter edit  c copy  Esc leave  F1 help";
// After a change the status has 36 characters and leaves 44. kList needs 51; without "c copy" it
// still needs 43, which would leave a single blank before the status, so "Enter edit" goes as well
// and 31 remain.
constexpr std::string_view kListChanged = "arrows move  Esc leave  F1 help";
constexpr std::string_view kEditor = "arrows move  Enter edit  c copy  Esc close  F1 help";
constexpr std::string_view kEditorChanged = "arrows move  Esc close  F1 help";
constexpr std::string_view kChanges = "Up/Down scroll  Enter go to  Esc close  F1 help";
// kChanges needs 47 of the 44 columns left beside kChangedUnit, so "Enter go to" is dropped.
constexpr std::string_view kChangesChanged = "Up/Down scroll  Esc close  F1 help";
constexpr std::string_view kValue = "Up/Down change  Enter keep  Esc undo  F1 help";
constexpr std::string_view kPrompt = "y/n Yes/No  Left/Right Yes or No  Esc back  F1 help";
// The status after the script "cvp": unit 1 is copied, the selection moves down and the paste
// changes unit 2, the one changed unit.
constexpr std::string_view kChangedUnit = "UNITS.EQP * 1 changed  unit 2 of 420";
constexpr std::string_view kAnyKey = "any key: continue";

/// The 420 named units, with a rescue copy of an earlier run found at start.
Session WithRescueFound() {
  Session session = NamedUnits(420);
  // Found copies are asked about in a window right after the title, so the cases using this
  // session need just one key to reach it.
  session.foundCopies = {{.copy = {.path = "/home/user/UNITS.EQP.unsaved"}}};
  return session;
}

/// The 420 named units, with two rescue copies found at start.
Session WithTwoRescuesFound() {
  Session session = WithRescueFound();
  session.foundCopies.push_back({.copy = {.path = "/home/user/UNITS.EQP.unsaved.1"}});
  return session;
}

/// The 420 named units in a file that would not open for writing.
Session ReadOnlyFile() {
  Session session = NamedUnits(420);
  // The flag alone brings up the note after the title and puts "read-only" in the status; a script
  // must close that note before its keys reach the list.
  session.fileReadOnly = true;
  return session;
}

/// The 420 named units, with another editor running on their file.
Session WithAnotherEditor() {
  Session session = NamedUnits(420);
  session.runningEditors = {{.journalPath = "UNITS.EQP.journal", .processId = 7, .unitsChanged = 2}};
  return session;
}

/// A file of 420 units in memory, loaded and then changed by another program in place.
Session ChangedOnDisk() {
  auto disk = std::make_shared<MemoryFileSystem>();
  // The file is named without a folder, so the folder it stands in is the current one.
  disk->PutFolder(".", 0700, disk->user);
  disk->Put("UNITS.EQP", MakeEquipmentFile({.unitCount = 420}));
  Session session;
  session.files = disk;
  // Units are numbered from 1, so the table needs one entry more than the file has units: 421
  // entries reach unit 420.
  session.units = CreateUnitTable(421);
  // An EXPECT, as the ASSERT macros return without a value and so cannot stand in a function that
  // returns a Session.
  EXPECT_EQ(LoadUnits(*disk, session.units, "UNITS.EQP", session.loaded).failure, "");
  int handle = -1;
  // The edit comes after the load, so that the session remembers the bytes from before it. It
  // writes into the existing file: putting a new file under the name would count as a replaced
  // file, which is refused without the Merge question. Unit 7 is edited because the script changes
  // unit 2, which keeps the two sides' changes apart.
  EXPECT_EQ(disk->Open("UNITS.EQP", OpenMode::ReadWrite, 0, handle), 0);
  EXPECT_EQ(disk->WriteAt(handle, "\xEE", 1, RecordOffset(7) + 22), 0);
  EXPECT_EQ(disk->Close(handle), 0);
  return session;
}

// Each case plays its script from the title screen on a session of its own and compares what the
// last screen published when the keys ran out.
TEST(ScreenNotes, EachScreenPublishesItsFocusAndKeys) {
  struct Case {
    const char* what;
    // The first blank leaves the title. As v, E and X stand for keys, a script cannot type these
    // letters themselves.
    std::string_view script;  // ^ v < > arrows, E Enter, X Escape, others typed
    // In the list all three rows are the selected unit's own; in a window, top and bottom span the
    // window and row is the line in use, such as 17 to 35 with 21 for Soft Attack.
    FocusRows focus;
    std::string line;
    // A function, not a ready session, so each is built only when its case runs and a failed check
    // in ChangedOnDisk is reported there.
    Session (*start)() = nullptr;  // the 420 named units when null
    // Set for scripts that end while a popup such as the copied or pasted message is still up.
    bool endInPause = false;
  };
  // The file's name can give way too: for the changed file the keys take 49 columns and the full
  // status 36, together 85, so the name is left out and 26 remain.
  const Case cases[] = {
      {"title", "", {.top = 21, .bottom = 31, .row = 24}, Line("any key: continue", "UNITS.EQP")},
      {"list, first unit", " ", {.top = 3, .bottom = 3, .row = 3}, Line(kList, "UNITS.EQP  unit 1 of 420")},
      {"list, Up to the last unit", " ^", {.top = 13, .bottom = 13, .row = 13},
       Line(kList, "UNITS.EQP  unit 420 of 420")},
      {"list after a paste", " cvp", {.top = 5, .bottom = 5, .row = 5}, Line(kListChanged, kChangedUnit)},
      {"editor on the name", " vE", {.top = 17, .bottom = 35, .row = 19}, Line(kEditor, "UNITS.EQP  unit 2 of 420")},
      {"editor on Soft Attack", " vEv", {.top = 17, .bottom = 35, .row = 21},
       Line(kEditor, "UNITS.EQP  unit 2 of 420")},
      {"value prompt", " vEvE", {.top = 17, .bottom = 35, .row = 21}, Line(kValue, "UNITS.EQP  unit 2 of 420")},
      {"value changed and kept", " vEvE^E", {.top = 17, .bottom = 35, .row = 21},
       Line(kEditorChanged, kChangedUnit)},
      {"release date prompt", " vEv>vE", {.top = 17, .bottom = 35, .row = 22},
       Line("Up/Down change  Esc undo  F1 help", "UNITS.EQP  unit 2 of 420")},
      {"name editing", " vEE", {.top = 17, .bottom = 35, .row = 19},
       Line("type letters  Backspace erase  Esc undo  F1/^G help", "UNITS.EQP  unit 2 of 420")},
      {"back in the list from the editor", " vEX", {.top = 5, .bottom = 5, .row = 5},
       Line(kList, "UNITS.EQP  unit 2 of 420")},
      {"Really quit?", " X", {.top = 21, .bottom = 31, .row = 27}, Line(kPrompt, "UNITS.EQP  unit 1 of 420")},
      {"Save changes", " cvpX", {.top = 21, .bottom = 31, .row = 27}, Line("y/n Yes/No  Esc back  F1 help", kChangedUnit)},
      {"find prompt", " v/ti", {.top = 22, .bottom = 31, .row = 24},
       Line("type a name or Cost>2000  Esc close  F1/^G help", "UNITS.EQP  unit 2 of 420")},
      {"back in the list from the find prompt", " v/tiX", {.top = 5, .bottom = 5, .row = 5},
       Line(kList, "UNITS.EQP  unit 2 of 420")},
      {"help window over the list", " v?", {.top = 15, .bottom = 36, .row = 17},
       Line(kAnyKey, "UNITS.EQP  unit 2 of 420")},
      {"back in the list from the help", " v?x", {.top = 5, .bottom = 5, .row = 5}, Line(kList, "UNITS.EQP  unit 2 of 420")},
      {"back in the list from the prompt", " XX", {.top = 3, .bottom = 3, .row = 3},
       Line(kList, "UNITS.EQP  unit 1 of 420")},
      // The popup keeps the keys of the screen below: the key that ends its pause is theirs.
      {"copied in the list", " c", {.top = 22, .bottom = 29, .row = 25}, Line(kList, "UNITS.EQP  unit 1 of 420"), nullptr,
       true},
      {"pasted in the editor", " cvEp", {.top = 22, .bottom = 29, .row = 25},
       Line(kEditorChanged, kChangedUnit), nullptr, true},
      {"kept copy window", " ", {.top = 15, .bottom = 32, .row = 29},
       Line("r/v/k/d restore/view/keep/delete  Esc keep  F1 help", "UNITS.EQP  unit 1 of 420"), WithRescueFound},
      {"kept copy window, another after it", " ", {.top = 15, .bottom = 32, .row = 29},
       Line("r/v/k/d restore/view/keep/delete  F1 help", "UNITS.EQP  unit 1 of 420"),
       WithTwoRescuesFound},
      {"deleting a kept copy", " d", {.top = 21, .bottom = 31, .row = 27}, Line(kPrompt, "UNITS.EQP  unit 1 of 420"),
       WithRescueFound},
      {"changes window", " cvp=", {.top = 4, .bottom = 47, .row = 7},
       Line(kChangesChanged, kChangedUnit)},
      {"changes window, the last line selected", " cvp=vvv", {.top = 4, .bottom = 47, .row = 8},
       Line(kChangesChanged, kChangedUnit)},
      {"changes window, nothing changed", " =", {.top = 4, .bottom = 47, .row = 7}, Line(kChanges, "UNITS.EQP  unit 1 of 420")},
      {"list after an undo", " cvpu", {.top = 5, .bottom = 5, .row = 5}, Line(kList, "UNITS.EQP  unit 2 of 420")},
      {"editor after an undo into another unit", " cvpEu", {.top = 17, .bottom = 35, .row = 19}, Line(kEditor, "UNITS.EQP  unit 2 of 420")},
      {"nothing copied yet", " p", {.top = 22, .bottom = 29, .row = 25}, Line(kList, "UNITS.EQP  unit 1 of 420"), nullptr, true},
      {"changed on disk", " cvpXE", {.top = 20, .bottom = 31, .row = 28},
       Line("m/o/c Merge/Overwrite/Cancel  Esc cancel  F1 help", "* 1 changed  unit 2 of 420"), ChangedOnDisk},
      {"read-only, its note", " ", {.top = 20, .bottom = 31, .row = 28},
       Line(kAnyKey, "UNITS.EQP read-only  unit 1 of 420"), ReadOnlyFile},
      {"another editor's window", " ", {.top = 15, .bottom = 32, .row = 29},
       Line("r/o/q read-only/open anyway/quit  Esc quit  F1 help", "UNITS.EQP  unit 1 of 420"),
       WithAnotherEditor},
      {"opened read-only", " rv", {.top = 5, .bottom = 5, .row = 5},
       Line("arrows move  Enter edit  Esc leave  F1 help", "UNITS.EQP read-only  unit 2 of 420"), WithAnotherEditor},
      {"opened anyway", " ov", {.top = 5, .bottom = 5, .row = 5},
       Line("arrows move  Esc leave  F1 help", "another editor  UNITS.EQP  unit 2 of 420"),
       WithAnotherEditor},
      {"read-only, changed", "  cvp", {.top = 5, .bottom = 5, .row = 5},
       Line("arrows move  Esc leave  F1 help", "UNITS.EQP read-only * 1 changed  unit 2 of 420"), ReadOnlyFile},
  };
  for (const Case& c : cases) {
    SessionRun run(c.start != nullptr ? c.start() : NamedUnits(420));
    // ChangedOnDisk loads its file under this same name but leaves the field unset; a save has to
    // find that file again.
    run.session.EquipmentFileName = "UNITS.EQP";
    run.Keys(c.script);
    EndingInAPause endingInAPause(run.keyboard);
    // The cast gives both branches the type Keyboard, which the conditional needs to choose
    // between two different classes. The console is declared outside the check below so that its
    // notes outlive the exception.
    Console console{run.screen, c.endInPause ? static_cast<Keyboard&>(endingInAPause) : run.keyboard};
    // Running out of keys is the expected end: the exception leaves the notes as they stood at
    // that wait. A program that returned earlier fails the case.
    EXPECT_THROW(RunProgram(console, run.session), ScriptedKeyboard::ScriptEnded) << c.what;
    EXPECT_EQ(console.notes.focus, c.focus) << c.what;
    // The width must be the 80 that Line pads to, since the blanks between keys and status are
    // compared too.
    EXPECT_EQ(KeyLineText(console.notes, 80), c.line) << c.what;
  }
}

}  // namespace
}  // namespace kest
