/*
 * Drives the whole editor with queued keys and checks what retyping the name on row 19 leaves in
 * the unit, on the screen and in the change history. A test sets the name, opens name editing with
 * Enter on the name field, queues more keys or a paste and then calls Run, which gives false when
 * the editor is still open after them. EditName works on a copy, so a test that sends no closing
 * Enter finds the typed text on the screen but not yet in the unit.
 */
#include "editor/name_editing.h"

#include <gtest/gtest.h>

#include "editor/editor_test_support.h"
#include "editor/form.h"

namespace kest {
namespace {

/// The editor open on the name `name`, name editing opened and `keys` pressed.
EditorRun& Editing(EditorRun& run, std::string name, std::initializer_list<Key> keys) {
  run.SetName(std::move(name));
  run.fieldCursor = 1;
  // Opens name editing, so it has to be queued after the cursor is put on field 1 and before
  // `keys`.
  run.Press({keys::Enter});
  run.Press(keys);
  EXPECT_FALSE(run.Run()) << "the editor closed";
  return run;
}

// Had one of the mouse events ended the editing, the d after them would not reach the name.
TEST(NameEditing, TheMouseIsNoTyping) {
  EditorRun run;
  Editing(run, "Abc", {Key::Mouse(MouseAction::Click, 19, 40), Key::Mouse(MouseAction::WheelUp, 19, 40),
                       Key::Mouse(MouseAction::DoubleClick, 21, 15), Key::Ordinary('d'), keys::Enter});
  EXPECT_EQ(run.Name(), EditorRun::Filled("Abcd"));
  EXPECT_EQ(run.fieldCursor, 1);
}

TEST(NameEditing, ShowsTheNameCentredInYellowWithABlinkingCursor) {
  struct Case {
    std::string name;
    int start;
    int cursor;
  };
  // The starts fit 41 - length / 2 with a half going to the even column: 7 letters give 37.5 and
  // so 38, 9 letters give 36.5 and so 36. The "_" follows at start + length.
  for (const Case& c : {Case{"Abcdefg", 38, 45}, Case{"Abcdefgh", 37, 45}, Case{"Abcdefghi", 36, 45},
                        Case{"Abcdefghij", 36, 46}}) {
    EditorRun typed;
    typed.SetName("Long Name Of Twenty!");
    typed.Press({keys::Enter});
    // The old name must be erased first: at 20 characters it is over the limit, and each typed
    // letter would be refused.
    typed.Type(std::string(20, '\b')).Type(c.name);
    EXPECT_FALSE(typed.Run());
    const int length = static_cast<int>(c.name.size());
    EXPECT_EQ(typed.Text(19, c.start, length), c.name);
    EXPECT_EQ(typed.Colour(19, c.start, length), 14) << c.name;
    EXPECT_EQ(typed.screen.CodeAt(19, c.cursor), '_') << c.name;
    EXPECT_EQ(typed.screen.ForegroundAt(19, c.cursor), 31) << c.name;
    EXPECT_EQ(typed.Text(19, 31, c.start - 31), std::string(static_cast<std::size_t>(c.start - 31), ' '))
        << "nothing of the longer name before is left: " << c.name;
    // The name area ends at column 50. With 7 letters the "_" is in column 45, so the five columns
    // 46 to 50 must be blank.
    EXPECT_EQ(typed.Text(19, c.cursor + 1, 50 - c.cursor), std::string(static_cast<std::size_t>(50 - c.cursor), ' '));
  }
}

TEST(NameEditing, NoCursorIsLeftBehind) {
  // A name of 20 characters has its "_" in column 51, outside the cleared name area.
  EditorRun shortened;
  shortened.SetName("Twenty Characters!!!");
  // Two Backspaces are needed: 19 characters start in column 32 and still put the "_" in column
  // 51, while 18 also start in 32 and bring it to 50.
  shortened.Press({keys::Enter, keys::Backspace, keys::Backspace});
  EXPECT_FALSE(shortened.Run());
  EXPECT_EQ(shortened.screen.CodeAt(19, 50), '_');
  EXPECT_EQ(shortened.screen.CodeAt(19, 51), ' ');

  // Escape from a longer name back to a short one.
  EditorRun escaped;
  escaped.SetName("AB");
  // "ABcdefgh" starts in column 37 with its "_" in 45. Escape must blank all nine columns, since
  // the form then draws only "AB", in 40 and 41.
  escaped.Press({keys::Enter}).Type("cdefgh").Press({keys::Escape});
  EXPECT_FALSE(escaped.Run());
  EXPECT_EQ(escaped.Text(19, 31, 21), std::string(9, ' ') + "AB" + std::string(10, ' '));
}

TEST(NameEditing, TypingStopsAtSixteenCharacters) {
  EditorRun run;
  run.SetName("A");
  // The q is the 17th letter and is refused, Backspace then removes the p, Q takes the free 16th
  // place and R is refused again.
  run.Press({keys::Enter, keys::Backspace}).Type("abcdefghijklmnopq\bQR").Press({keys::Enter});
  EXPECT_FALSE(run.Run());
  EXPECT_EQ(run.Name(), EditorRun::Filled("abcdefghijklmnoQ"));
  EXPECT_TRUE(HasUnsavedChanges(run.history));
}

TEST(NameEditing, AKeyRefusedBecauseTheNameIsFullIsSaidUntilTheNextKey) {
  constexpr std::string_view kNote = "A name holds 16 characters here";
  struct Case {
    const char* what;
    std::string name;
    std::string typed;
    bool noted;
  };
  // The note needs both a character from NameCharacters and a name already at the limit. A blank
  // is one of those characters, "!" is not. Any key read while the note stands clears it before
  // the key itself is handled, so the closing Backspace leaves the row empty.
  const Case cases[] = {
      {"the 17th character typed", "A", "\bABCDEFGHIJKLMNOPQ", true},
      {"a blank, the same", "A", "\bABCDEFGHIJKLMNOP ", true},
      {"a name from the file longer than 16", "Twenty Characters!!!", "x", true},
      {"the 16th character", "A", "\bABCDEFGHIJKLMNOP", false},
      {"the next key clears it", "A", "\bABCDEFGHIJKLMNOPQ\b", false},
      {"a character no name holds says nothing", "A", "\bABCDEFGHIJKLMNOP!", false},
  };
  for (const Case& c : cases) {
    EditorRun run;
    run.SetName(c.name);
    run.Press({keys::Enter}).Type(c.typed);
    EXPECT_FALSE(run.Run()) << c.what;
    EXPECT_EQ(run.Text(33, 15, static_cast<int>(kNote.size())),
              c.noted ? std::string(kNote) : std::string(kNote.size(), ' '))
        << c.what;
    if (c.noted) {
      EXPECT_EQ(run.Colour(33, 15, static_cast<int>(kNote.size())), 12) << c.what;  // as a refused value's note
    }
  }
  // Enter after the note keeps the name and leaves the row as the form has it.
  EditorRun kept;
  kept.SetName("A");
  kept.Press({keys::Enter}).Type("\bABCDEFGHIJKLMNOPQ").Press({keys::Enter});
  EXPECT_FALSE(kept.Run());
  EXPECT_EQ(kept.Name(), EditorRun::Filled("ABCDEFGHIJKLMNOP"));
  EXPECT_EQ(kept.Text(33, 14, 54), std::string(54, ' '));
  // The note began in column 15, so column 14 shows the row's own background for comparison.
  EXPECT_EQ(kept.screen.BackgroundAt(33, 15), kept.screen.BackgroundAt(33, 14));
}

TEST(NameEditing, ALongNameFromTheFileShrinksBeforeItGrows) {
  EditorRun run;
  run.SetName("Twenty Characters!!!");
  // The limit stops appending but never cuts a name. The a is refused at 20 characters, five
  // Backspaces leave the 15 of "Twenty Characte", x makes 16, and y and z are refused.
  run.Press({keys::Enter}).Type("a\b\b\b\b\bxyz").Press({keys::Enter});
  EXPECT_FALSE(run.Run());
  EXPECT_EQ(run.Name(), EditorRun::Filled("Twenty Charactex"));
}

TEST(NameEditing, RefusedKeysChangeNothing) {
  // Code 0 is refused too, because the view NameCharacters ends before its literal's terminating
  // NUL. Arrows, Insert and F2 are skipped as extended keys before their codes are looked up.
  const std::initializer_list<Key> refused = {
      Key::Ordinary('!'), Key::Ordinary('/'), Key::Ordinary('('), Key::Ordinary(0x82), Key::Ordinary('\t'),
      Key::Ordinary(0),   keys::Up,           keys::Insert,       keys::Left,         keys::F2,
      Key::Ordinary('?')};  // not F1: it opens the help
  EditorRun shown;
  Editing(shown, "Tank", refused);
  EXPECT_EQ(shown.Name(), EditorRun::Filled("Tank"));
  EXPECT_EQ(shown.Text(19, 39, 5), "Tank_");

  // After refused keys Escape still restores the opening name and Enter still compares with it.
  struct Close {
    Key key;
    std::string_view name;
    bool flag;
  };
  // The s comes before the refused keys, so the copy already differs from "Tank" when they arrive;
  // Escape must drop that s and Enter must keep it.
  for (const Close close : {Close{keys::Escape, "Tank", false}, Close{keys::Enter, "Tanks", true}}) {
    EditorRun run;
    run.SetName("Tank");
    run.Press({keys::Enter, Key::Ordinary('s')});
    run.Press(refused);
    run.Press({close.key});
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(run.Name(), EditorRun::Filled(close.name));
    EXPECT_EQ(HasUnsavedChanges(run.history), close.flag);
    EXPECT_EQ(run.fieldCursor, 1) << "arrows do not move the field cursor while the name is edited";
  }
}

TEST(NameEditing, PastedTextIsAppendedAsTyped) {
  struct Case {
    const char* what;
    std::string_view pasted;
    std::string_view name;
  };
  // Pasted control characters do not equal the typed keys and are no name characters, so they are
  // skipped without erasing or closing. In the last case "Tank" leaves room for twelve letters, a
  // to l.
  const Case cases[] = {
      {"letters, digits and punctuation", "-12 a.b", "Tank-12 a.b"},
      {"refused characters are skipped", "a!b/c\té", "Tankabc"},
      {"Enter, Escape and Backspace in it do not act", "a\rb\x1b\bc\x7f", "Tankabc"},
      {"the sixteen-character rule holds", "abcdefghijklmnopqrst", "Tankabcdefghijkl"},
  };
  for (const Case& c : cases) {
    EditorRun run;
    run.SetName("Tank");
    run.Press({keys::Enter});
    run.keyboard.Paste(c.pasted);
    EXPECT_FALSE(run.Run()) << c.what;
    // No typed Enter follows the paste, so the unit must still hold the opening name.
    EXPECT_EQ(run.Name(), EditorRun::Filled("Tank")) << c.what;
    // Still editing (the "_" follows the name) and nothing committed yet.
    const int length = static_cast<int>(c.name.size());
    EXPECT_EQ(run.Text(19, NameStartColumn(length), length + 1), std::string(c.name) + "_") << c.what;
    EXPECT_FALSE(HasUnsavedChanges(run.history)) << c.what;
  }
}

// `name` is the name expected after `closing`. The two flags say whether the history has unsaved
// changes before the keys and after them, which shows that Escape neither sets nor clears that
// state.
struct CloseCase {
  const char* what;
  std::string_view typed;  // "\b" is Backspace
  Key closing;
  bool flagBefore;
  std::string_view name;
  bool flagAfter;
};

// Enter counts as a change only when the copy is not empty and differs from the opening name,
// compared by case: "x\b" ends at "Tank" again and changes nothing, "\bK" gives "TanK" and does.
// Of the six Backspaces on "Tank" the last two find an empty copy and do nothing.
const CloseCase kCloseCases[] = {
    {"Escape restores, flag clear", "\b\bx", keys::Escape, false, "Tank", false},
    {"Escape restores, flag set", "\b\bx", keys::Escape, true, "Tank", true},
    {"Enter on an empty name restores it", "\b\b\b\b", keys::Enter, false, "Tank", false},
    {"Backspace on an empty name does nothing", "\b\b\b\b\b\ba", keys::Enter, false, "a", true},
    {"appending and removing again", "x\b", keys::Enter, false, "Tank", false},
    {"a change of case alone", "\bK", keys::Enter, false, "TanK", true},
    {"digits and capital H P K M are letters", "\b\b\b\bHPKM09 ,.:-", keys::Enter, false, "HPKM09 ,.:-", true},
    {"blanks at the end stay", "  ", keys::Enter, false, "Tank  ", true},
};

TEST(NameEditing, EnterAndEscape) {
  for (const CloseCase& c : kCloseCases) {
    EditorRun run;
    run.SetName("Tank");
    // Has to come before the keys, so that the flag seen afterwards can be compared with it.
    if (c.flagBefore) MakeUnsaved(run.history, run.table);
    run.Press({keys::Enter}).Type(c.typed).Press({c.closing});
    EXPECT_FALSE(run.Run()) << c.what;
    EXPECT_EQ(run.Name(), EditorRun::Filled(c.name)) << c.what;
    EXPECT_EQ(HasUnsavedChanges(run.history), c.flagAfter) << c.what;
    const int length = static_cast<int>(c.name.size());
    // The blank after the name shows that the "_" of the editing is gone.
    EXPECT_EQ(run.Text(19, NameStartColumn(length), length + 1), std::string(c.name) + " ") << c.what;
    EXPECT_EQ(run.Colour(19, NameStartColumn(length), length), 12) << "the form shows the name selected: " << c.what;
  }
}

TEST(NameEditing, AKeptNameIsStoredNulFilled) {
  EditorRun run;
  run.SetName("Tank");
  // The first Enter opens the editing and the second keeps "Tank ". The Escape then reaches the
  // form and closes the editor, so Run gives true here.
  run.Press({keys::Enter, Key::Ordinary(' '), keys::Enter, keys::Escape});
  EXPECT_TRUE(run.Run());
  EXPECT_EQ(run.Name(), EditorRun::Filled("Tank "));
}

}  // namespace
}  // namespace kest
