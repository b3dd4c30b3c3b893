// F1 and ? on every screen that reads commands: a window of the screen's keys
// over it, and the screen put back cell for cell by any key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "app/run.h"
#include "console/key_line.h"
#include "testing/memory_files.h"

namespace kest {
namespace {

/// The screen after `script` and then `then`, run on 420 named units until the keys run out.
struct HelpRun : SessionRun {
  HelpRun(std::string_view script, std::initializer_list<Key> then) : SessionRun(NamedUnits(420)) {
    session.EquipmentFileName = "UNITS.EQP";
    Keys(script);
    Press(then);
    Console console{screen, keyboard};
    EXPECT_THROW(RunProgram(console, session), ScriptedKeyboard::ScriptEnded) << script;
    keyLine = KeyLineText(console.notes, 80);
  }
  /// The row holding `key` and, further right, `does`; 0 when none does.
  int RowOf(std::string_view key, std::string_view does) const {
    for (int row = 1; row <= TextScreen::kRows; ++row) {
      const std::string text = screen.RowText(row);
      const std::size_t at = text.find(std::string(key) + "  ");
      if (at != std::string::npos && text.find(does, at + key.size()) != std::string::npos) return row;
    }
    return 0;
  }
  std::string keyLine;
};

bool SameCells(const TextScreen& a, const TextScreen& b) {
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      if (!(a.At(row, column) == b.At(row, column))) return false;
    }
  }
  return true;
}

TEST(HelpWindow, EachScreenShowsItsKeysAndAnyKeyPutsTheScreenBack) {
  struct Case {
    const char* what;
    std::string_view script;  // ^ v < > arrows, E Enter, X Escape, others typed
    std::string_view key, does;
    bool commandLetters = true;
    bool question = true;  // ? opens it as F1 does; else Ctrl+G does, as ? is text there
  };
  const Case cases[] = {
      {"list", " ", "PgUp/PgDn", "92 units back/on (a screen)"},
      {"list, the keys the key line has no room for", " ", "/", "find a name"},
      {"list after a find", " /tigerX", "n/N", "find the next/previous"},
      {"editor", " vE", "PgUp/PgDn", "previous/next unit"},
      {"value prompt", " vEvE", "Up/Down", "change"},
      // Page Up goes up, a year on in a date: the words go in the order of the keys.
      {"value prompt, the Page keys", " vEvE", "PgUp/PgDn", "10 up/down"},
      {"release date prompt, the Page keys", " vEv>vE", "PgUp/PgDn", "a year on/back"},
      {"release date prompt", " vEv>vE", "Left/Right", "month/year"},
      {"Really quit?", " X", "Left/Right", "Yes or No"},
      {"Save changes", " cvpX", "Enter", "answer"},
      {"find prompt", " /ti", "Backspace", "erase", false, false},
      {"name editing", " vEE", "Backspace", "erase", false, false},
  };
  for (const Case& c : cases) {
    const HelpRun before(c.script, {});
    const HelpRun open(c.script, {keys::F1});
    EXPECT_NE(open.RowOf(c.key, c.does), 0) << c.what << "\n" << open.screen.Dump();
    EXPECT_NE(open.RowOf("Esc", ""), 0) << c.what;
    EXPECT_EQ(open.screen.Dump().find("H P K M R act as the arrows and Insert,") != std::string::npos,
              c.commandLetters)
        << c.what;
    EXPECT_NE(open.screen.Dump().find("Any key closes this window."), std::string::npos) << c.what;
    EXPECT_EQ(open.keyLine.substr(0, 17), "any key: continue") << c.what;
    const HelpRun closed(c.script, {keys::F1, Key::Ordinary('x')});
    EXPECT_TRUE(SameCells(closed.screen, before.screen)) << c.what << "\n" << closed.screen.Dump();
    EXPECT_EQ(closed.keyLine, before.keyLine) << c.what;
    EXPECT_EQ(closed.session.position, before.session.position) << c.what;
    const HelpRun asked(c.script, {c.question ? Key::Ordinary('?') : Key::Ordinary(7)});
    EXPECT_TRUE(SameCells(asked.screen, open.screen)) << c.what;
  }
}

TEST(HelpWindow, QuestionMarksTypedInANameAndPastedOpenNothing) {
  const HelpRun before(" vEE", {});
  const HelpRun typed(" vEE", {Key::Ordinary('?')});  // keys are taken whole while a name is typed
  EXPECT_TRUE(SameCells(typed.screen, before.screen)) << typed.screen.Dump();
  HelpRun pasted(" ", {});
  const HelpRun list(" ", {});
  pasted.keyboard.Paste("?");
  Console console{pasted.screen, pasted.keyboard};
  EXPECT_THROW(RunProgram(console, pasted.session), ScriptedKeyboard::ScriptEnded);
  EXPECT_EQ(pasted.screen.Dump().find("Any key closes"), std::string::npos);
}

TEST(HelpWindow, TellsTheAnswersAtStartAndTheKeyLinesWarnings) {
  MemoryFileSystem memory;
  auto full = std::make_shared<FaultyFileSystem>(memory);  // nothing can be written: no journal
  full->writeBudget = 0;
  struct Case {
    const char* what;
    std::string_view script;  // ^ v < > arrows, E Enter, X Escape, others typed; then F1
    bool otherEditor;
    bool diskFull;
    std::vector<std::string_view> told;
    std::vector<std::string_view> notTold;
  };
  const std::string_view otherEditor = "another editor: another kestedit has this file open too;";
  const std::string_view noCrashCopy = "no crash copy: no journal holds the unsaved changes; a kill";
  const Case cases[] = {
      {"another editor's window", " ", true, false, {"r/o/q       read-only/open anyway/quit", "Esc         quit"},
       {otherEditor}},
      {"opened anyway", " o", true, false, {otherEditor, "  a save here and one there would overwrite each other."},
       {noCrashCopy}},
      {"opened read-only", " r", true, false, {}, {otherEditor}},
      {"no crash copy", " cvp ", false, true, {noCrashCopy, "  or a power cut would lose them. Saving keeps them."},
       {otherEditor}},
      {"a journal holds the changes", " cvp", false, false, {}, {noCrashCopy}},
      {"both", " ocvp ", true, true, {otherEditor, noCrashCopy}, {}},
  };
  for (const Case& c : cases) {
    SessionRun run(NamedUnits(420));
    if (c.otherEditor) run.session.runningEditors = {{.journalPath = "UNITS.EQP.journal", .processId = 7}};
    if (c.diskFull) run.session.files = full;
    run.Keys(c.script).Press({keys::F1});
    ASSERT_FALSE(run.Run(RunProgram)) << c.what;
    const std::string shown = run.screen.Dump();
    EXPECT_NE(shown.find("Any key closes this window."), std::string::npos) << c.what << "\n" << shown;
    for (const std::string_view line : c.told) EXPECT_NE(shown.find(line), std::string::npos) << c.what << ": " << line << "\n" << shown;
    for (const std::string_view line : c.notTold) EXPECT_EQ(shown.find(line), std::string::npos) << c.what << ": " << line;
  }
}

}  // namespace
}  // namespace kest
