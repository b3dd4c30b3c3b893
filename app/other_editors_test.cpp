// The window at start when another editor has the file open, and the run that follows each answer.
#include "app/other_editors.h"

#include <gtest/gtest.h>

#include "app/app_test_support.h"
#include "app/restore_window.h"
#include "app/run.h"
#include "console/colours.h"
#include "console/key_line.h"

namespace kest {
namespace {

// The tests get the text of this time from LocalDateTime and never spell it out, since it depends
// on the machine's time zone.
constexpr std::int64_t kSince = 1'798'191'067'000'000'000;
const RunningEditor kEditor{.journalPath = "UNITS.EQP.journal", .processId = 4242,
                            .sinceNanoseconds = kSince, .unitsChanged = 3};

constexpr Key Typed(char c) { return Key::Ordinary(static_cast<std::uint8_t>(c)); }
constexpr Key Click(int row, int column) { return Key::Mouse(MouseAction::Click, row, column); }

/// The 420 named units, with another editor running on their file.
Session WithAnotherEditor() {
  Session session = NamedUnits(420);
  // Filled in by hand, so RunProgram asks the question with no second process running.
  session.runningEditors = {kEditor};
  return session;
}

TEST(OtherEditors, TheWindowSaysWhichProcessSinceWhenAndItsChanges) {
  const std::string since = LocalDateTime(kSince);
  struct Case {
    const char* what;
    std::vector<RunningEditor> editors;
    std::vector<std::string> lines;
  };
  // The third case leaves out process id, time and changes, so it pins the wording for an editor
  // of which only the journal path is given.
  const Case cases[] = {
      {"one editor", {kEditor},
       {"Process 4242, since " + since + ".", "Its unsaved changes: 3 units.",
        "Saving in both would overwrite one with the other."}},
      {"one unit, no process id",
       {{.journalPath = "j", .processId = 0, .sinceNanoseconds = kSince, .unitsChanged = 1}},
       {"A process, since " + since + ".", "Its unsaved changes: 1 unit.",
        "Saving in both would overwrite one with the other."}},
      {"nothing known of it", {{.journalPath = "j"}},
       {"A process.", "It has no unsaved changes.", "Saving in both would overwrite one with the other."}},
      {"three editors", {kEditor, {.journalPath = "j1"}, {.journalPath = "j2"}},
       {"Process 4242, since " + since + ".", "Its unsaved changes: 3 units.", "2 more editors have it open too.",
        "Saving in both would overwrite one with the other."}},
  };
  for (const Case& c : cases) EXPECT_EQ(OtherEditorLines(c.editors), c.lines) << c.what;

  // No keys are scripted, so the wait ends without an answer, Run gives false and the uncovered
  // window can be read from the screen.
  SessionRun run(WithAnotherEditor());
  ASSERT_FALSE(run.Run([](Console& console, Session& session) {
    IgnoreResult(AskAboutOtherEditors(console, session.EquipmentFileName, session.runningEditors),
                 "the keys run out before an answer");
  }));
  EXPECT_EQ(run.Text(16, 11, 36), "Another kestedit has this file open:");
  EXPECT_EQ(run.Text(18, 11, 10), "UNITS.EQP ");
  EXPECT_EQ(run.Colour(18, 11, 9), Yellow);
  // "Process 4242, since " is 20 characters long, so 21 take in just the first of the time.
  EXPECT_EQ(run.Text(20, 11, 21), ("Process 4242, since " + LocalDateTime(kSince)).substr(0, 21));
  EXPECT_EQ(run.Text(21, 11, 29), "Its unsaved changes: 3 units.");
  // 42 columns from 18 end at 59, one past Quit, so the gaps and the blank after it are checked
  // too.
  EXPECT_EQ(run.Text(29, 18, 42), "Read-only        Open anyway         Quit ");
  // Read-only is highlighted first.
  EXPECT_EQ(run.Colour(29, 18, 9), Yellow);
  EXPECT_EQ(run.Colour(29, 35, 11), White);
  EXPECT_EQ(run.Colour(29, 55, 4), White);
}

TEST(OtherEditors, EveryWayToAnswer) {
  struct Case {
    const char* what;
    std::initializer_list<Key> keys;
    OtherEditorAnswer answer;
  };
  // The clicks follow the columns of the answers: 40 lies within Open anyway (35 to 45), 55 is the
  // first of Quit, and 30 falls in the gap after Read-only, which ends at 26. Where a key or click
  // is to be passed over, a later o must still give the answer.
  const Case cases[] = {
      {"Enter on the first answer", {keys::Enter}, OtherEditorAnswer::ReadOnly},
      {"Right, Enter", {keys::Right, keys::Enter}, OtherEditorAnswer::OpenAnyway},
      {"Left goes round to Quit", {keys::Left, keys::Enter}, OtherEditorAnswer::Quit},
      {"r", {Typed('r')}, OtherEditorAnswer::ReadOnly},
      {"R is Read-only, not Insert", {Typed('R')}, OtherEditorAnswer::ReadOnly},
      {"o", {Typed('o')}, OtherEditorAnswer::OpenAnyway},
      {"O", {Typed('O')}, OtherEditorAnswer::OpenAnyway},
      {"q", {Typed('q')}, OtherEditorAnswer::Quit},
      {"Q", {Typed('Q')}, OtherEditorAnswer::Quit},
      {"Escape quits, whatever is highlighted", {keys::Right, keys::Escape}, OtherEditorAnswer::Quit},
      {"a click on Open anyway", {Click(29, 40)}, OtherEditorAnswer::OpenAnyway},
      {"a click on Quit", {Click(29, 55)}, OtherEditorAnswer::Quit},
      {"a click beside the answers is passed over", {Click(29, 30), Typed('o')}, OtherEditorAnswer::OpenAnyway},
      {"other letters are passed over", {Typed('k'), Typed('x'), Typed('o')}, OtherEditorAnswer::OpenAnyway},
  };
  for (const Case& c : cases) {
    SessionRun run(WithAnotherEditor());
    run.Press(c.keys);
    // This starts as ReadOnly, the enumerator with value zero, so a Read-only case proves
    // something only because Run must first return true.
    OtherEditorAnswer answer{};
    ASSERT_TRUE(run.Run([&](Console& console, Session& session) {
      answer = AskAboutOtherEditors(console, session.EquipmentFileName, session.runningEditors);
    })) << c.what;
    EXPECT_EQ(answer, c.answer) << c.what;
    // Covered with the list's red.
    EXPECT_EQ(run.Text(16, 11, 36), std::string(36, ' ')) << c.what;
    EXPECT_EQ(run.screen.BackgroundAt(29, 18), Red) << c.what;
  }
}

TEST(OtherEditors, QuitEndsTheRunBeforeTheList) {
  SessionRun run(WithAnotherEditor());
  // A copy waits to be offered, so the run would have more to ask if Quit did not end it.
  run.session.foundCopies = {{.copy = {.path = "UNITS.EQP.unsaved"}}};
  run.Keys(" q");
  ASSERT_TRUE(run.Run(RunProgram));
  // Row 29, column 55 held the Q of Quit, so a blank there shows that the window is gone as well.
  EXPECT_EQ(run.screen.At(1, 1), (Cell{.code = ' ', .foreground = 7, .background = 0}));
  EXPECT_EQ(run.screen.At(29, 55), (Cell{.code = ' ', .foreground = 7, .background = 0}));
  EXPECT_EQ(run.session.foundCopies.size(), 1u);  // kept for a later start
}

// Sends each changing key after a Read-only answer and expects the refusal message, an unchanged
// history, no journal path and the read-only mark in the key line.
TEST(OtherEditors, ReadOnlyRefusesEveryChangingKeyAndWritesNoJournal) {
  struct Case {
    const char* what;
    std::string_view script;  // after the title and "r": ^ v < > arrows, E Enter, X Escape, others typed
    bool inEditor;
    // The unit the key line must name at the end: 2 where v moved down in the list, else 1, as v
    // inside the editor leaves the unit alone.
    int unit;
  };
  const Case cases[] = {
      {"paste in the list", "cvp", false, 2},
      {"Insert in the list", "cvR", false, 2},
      {"undo in the list", "u", false, 1},
      {"redo in the list", "\x19", false, 1},
      {"a name edit", "E E", true, 1},
      {"a value change", "EvE", true, 1},
      {"paste in the editor", "cEp", true, 1},
      {"undo in the editor", "Eu", true, 1},
      {"redo in the editor", "E\x12", true, 1},
  };
  for (const Case& c : cases) {
    SessionRun run(WithAnotherEditor());
    run.Keys(" r").Keys(c.script);
    EndingInAPause pause(run.keyboard);
    // The console is made here and not by run.Run, because its notes are read after the run has
    // ended.
    Console console{run.screen, pause};
    EXPECT_THROW(RunProgram(console, run.session), ScriptedKeyboard::ScriptEnded) << c.what;
    EXPECT_EQ(run.Text(25, 32, 16), "Opened read-only") << c.what;
    EXPECT_EQ(run.screen.BackgroundAt(25, 32), Blue) << c.what;
    EXPECT_EQ(run.screen.BackgroundAt(18, 14) == Blue, c.inEditor) << c.what;
    EXPECT_FALSE(HasUnsavedChanges(run.session.history)) << c.what;
    EXPECT_TRUE(run.session.journal.path.empty()) << c.what;
    EXPECT_TRUE(KeyLineText(console.notes, 80).ends_with(" read-only  unit " + std::to_string(c.unit) + " of 420")) << c.what;
  }
}

// The script goes down to unit 2, copies it, finds Unit 3, opens it and turns the page to unit 4,
// so the clipboard holds Unit 2 while the screen shows Unit 4.
TEST(OtherEditors, ReadOnlyStillBrowsesCopiesAndFinds) {
  SessionRun run(WithAnotherEditor());
  run.session.foundCopies = {{.copy = {.path = "UNITS.EQP.unsaved"}}};
  // The kept copy is not offered; copy, find and the editor's page turn work.
  run.Keys(" rvc/Unit 3E").Press({keys::Enter, keys::PageDown});
  ASSERT_FALSE(run.Run(RunProgram));
  EXPECT_EQ(run.session.ClipboardSlot.Name.substr(0, 6), "Unit 2");
  EXPECT_EQ(run.Text(19, 38, 6), "Unit 4");
  EXPECT_EQ(run.session.foundCopies.size(), 1u);
  EXPECT_FALSE(HasUnsavedChanges(run.session.history));
}

// The keys c, v, p are the first case of the read-only test; here the paste goes through and unit
// 2 becomes the one changed.
TEST(OtherEditors, OpenAnywayEditsWithAWarningInTheKeyLine) {
  SessionRun run(WithAnotherEditor());
  run.Keys(" ocvp");
  EndingInAPause pause(run.keyboard);
  Console console{run.screen, pause};
  EXPECT_THROW(RunProgram(console, run.session), ScriptedKeyboard::ScriptEnded);
  EXPECT_EQ(run.Text(25, 35, 11), "Unit pasted");
  EXPECT_TRUE(HasUnsavedChanges(run.session.history));
  // The line is exactly 80 wide: 31 columns of hints, 7 blanks and 42 of state.
  EXPECT_EQ(KeyLineText(console.notes, 80),
            "arrows move  Esc leave  F1 help       another editor  * 1 changed  unit 2 of 420");
}

}  // namespace
}  // namespace kest
