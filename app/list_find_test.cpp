// Home, End, Page Up and Page Down, and finding a unit by part of its name:
// each lands where the arrows would, and the list is drawn as the arrows leave it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "app/find_prompt.h"
#include "app/list_browser.h"
#include "equipment/labels.h"
#include "screen/draw_window.h"

namespace kest {
namespace {

/// The list over its background on `n` named units, some renamed, from `start`.
struct FindRun : SessionRun {
  // A plain FindRun(n) highlights unit 1 with list column 1 leftmost, since the default
  // ListPosition holds exactly that.
  explicit FindRun(int n, ListPosition start = {}) : SessionRun(NamedUnits(n)) {
    session.position = start;
    Rename(5, "Panzer IV");
    if (n >= 300) Rename(300, "panzerjaeger  ");  // trailing blanks, as some files have them
    if (n >= 100) Rename(100, "Tiger");
    DrawWindow(screen, window_specs::ListBackground);
    // The position stays within the list at every key, in the editor and the find prompt too.
    keyboard.onWait = [this] {
      // The layout is worked out afresh at each wait from the current unit count. ListPosition's
      // constructor already rules out values below 1, so only the upper bounds are tested here. A
      // failed ASSERT leaves this lambda, not the run.
      const ListLayout layout = LayoutOf(UnitCount(session.units));
      ASSERT_LE(session.position.CurrentUnit(), layout.unitCount);
      ASSERT_LE(session.position.FirstVisibleColumn(), layout.lastPage);
    };
  }
  void Rename(int unit, std::string name) {
    // The rename of unit 5 is asked for whatever the size of the list, so with 1 unit it must do
    // nothing rather than reach past the table.
    if (unit > UnitCount(session.units)) return;
    // The name is brought to exactly 20 characters with NULs at the end. "panzerjaeger" with its
    // two blanks takes 14 of them and 6 NULs follow, so a search has to drop both kinds of filler
    // to see where the name ends.
    name.resize(20, '\0');
    UnitAt(session.units, unit).Name = name;
  }
  /// Runs the list until the keys run out inside it.
  void Run() { ASSERT_FALSE(SessionRun::Run(ListBrowser)); }
};

std::vector<Key> Repeated(Key key, int count) { return std::vector<Key>(static_cast<std::size_t>(count), key); }

/// Every cell the same, characters and colours.
void ExpectSameCells(const TextScreen& a, const TextScreen& b, const std::string& what) {
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      if (!(a.At(row, column) == b.At(row, column))) {
        ADD_FAILURE() << what << ": cell (" << row << ", " << column << ") differs\n" << a.Dump() << "\n" << b.Dump();
        // Stops at the first difference: both screens are dumped with it, and a shifted list would
        // otherwise repeat the dumps for nearly every cell.
        return;
      }
    }
  }
}

/// Runs `keys` and `arrows` from the same start and checks both end on `expected`, drawn alike.
void ExpectAsArrows(const std::string& what, int n, ListPosition start, const std::vector<Key>& keys,
                    const std::vector<Key>& arrows, ListPosition expected) {
  // Two separate runs are built, so neither sees the other's screen or position. All keys are
  // queued first, then the list consumes them in one go.
  FindRun jumped(n, start);
  for (const Key& key : keys) jumped.Press({key});
  jumped.Run();
  FindRun walked(n, start);
  for (const Key& key : arrows) walked.Press({key});
  walked.Run();
  EXPECT_EQ(jumped.session.position, expected) << what;
  // The arrows are held to the same expected position, which proves the table's numbers against
  // plain walking and not just against the jump being tested.
  EXPECT_EQ(walked.session.position, expected) << what << " (by the arrows)";
  ExpectSameCells(jumped.screen, walked.screen, what);
}

TEST(ListJumps, HomeEndAndPagesLandWhereTheArrowsWouldAndDrawAlike) {
  struct Case {
    const char* what;
    int n;
    // At takes the unit, the first visible column, the screen position and the row. Unit 200 with
    // column 7 first gives position 199 / 23 - 7 + 2 = 3 and row 199 % 23 + 1 = 16.
    ListPosition start;
    Key key;
    std::vector<Key> arrows;
    // The first visible column matters as much as the unit, because the list scrolls no further
    // than needed. Page Down from unit 1 adds 4 * 23 = 92 and lands on 93 in list column 5, which
    // comes into position 4 with column 2 first.
    ListPosition expected;
  };
  const Case cases[] = {
      {"Home from the middle", 420, At(200, 7, 3, 16), keys::Home, Repeated(keys::Up, 199), At(1, 1, 1, 1)},
      {"Home on the first unit", 420, At(1, 1, 1, 1), keys::Home, {}, At(1, 1, 1, 1)},
      {"End from the first unit", 420, At(1, 1, 1, 1), keys::End, Repeated(keys::Down, 419), At(420, 16, 4, 6)},
      {"End from the last page", 420, At(350, 16, 1, 5), keys::End, Repeated(keys::Down, 70), At(420, 16, 4, 6)},
      {"End on the last unit", 420, At(420, 16, 4, 6), keys::End, {}, At(420, 16, 4, 6)},
      {"Page Down from the first unit", 420, At(1, 1, 1, 1), keys::PageDown, Repeated(keys::Right, 4),
       At(93, 2, 4, 1)},
      {"Page Down from position 2", 420, At(30, 1, 2, 7), keys::PageDown, Repeated(keys::Right, 4),
       At(122, 3, 4, 7)},
      {"Page Down near the end stops on the last unit", 420, At(400, 15, 4, 9), keys::PageDown,
       Repeated(keys::Right, 4), At(420, 16, 4, 6)},
      {"Page Up from the last unit", 420, At(420, 16, 4, 6), keys::PageUp, Repeated(keys::Left, 4),
       At(328, 15, 1, 6)},
      {"Page Up near the start stops on the first unit", 420, At(50, 1, 3, 4), keys::PageUp,
       Repeated(keys::Left, 4), At(1, 1, 1, 1)},
      {"30 units: Page Down", 30, At(1, 1, 1, 1), keys::PageDown, Repeated(keys::Right, 4), At(30, 1, 2, 7)},
      {"30 units: End", 30, At(3, 1, 1, 3), keys::End, Repeated(keys::Down, 27), At(30, 1, 2, 7)},
      {"one unit: Page Up", 1, At(1, 1, 1, 1), keys::PageUp, {}, At(1, 1, 1, 1)},
      {"one unit: End", 1, At(1, 1, 1, 1), keys::End, {}, At(1, 1, 1, 1)},
      {"32766 units: End", 32766, At(1, 1, 1, 1), keys::End, {keys::Up}, At(32766, 1422, 4, 14)},
      {"32766 units: Home from the end", 32766, At(32766, 1422, 4, 14), keys::Home, {keys::Down},
       At(1, 1, 1, 1)},
  };
  for (const Case& c : cases) ExpectAsArrows(c.what, c.n, c.start, {c.key}, c.arrows, c.expected);
}

TEST(ListJumps, PagesFromEveryColumnOfTheLastScreen) {
  // 420 units: list columns 16 to 19 on the last screen, the last holding 6 units.
  for (int slot = 1; slot <= kListPositions; ++slot) {
    // The position formula turned round: row 5 of the list column in this slot. Slot 1 gives 23 *
    // 15 + 5 = 350 and slot 4 gives 23 * 18 + 5 = 419. A further 92 units passes 420 from each
    // slot, so every Page Down here stops on the last unit.
    const int unit = kListRows * (16 + slot - 2) + 5;
    const ListPosition start = At(unit, 16, slot, 5);
    ExpectAsArrows("Page Down from position " + std::to_string(slot), 420, start, {keys::PageDown},
                   Repeated(keys::Right, 4), At(420, 16, 4, 6));
    // Going back scrolls left just until the target's column is leftmost, so it ends in position 1
    // on the same row. From slot 4, 419 - 92 = 327, which lies in list column 15 = 16 + 4 - 5.
    const int back = unit - kListPageUnits;
    ExpectAsArrows("Page Up from position " + std::to_string(slot), 420, start, {keys::PageUp},
                   Repeated(keys::Left, 4), At(back, 16 + slot - 5, 1, 5));
  }
}

TEST(ListJumps, TheEditorTurnedToAnotherUnitLeavesTheListOnItAsTheArrowsWould) {
  // Page Down inside the editor turns to the next unit, not a screen further, so one Down matches
  // it: 92 becomes 93. Escape has to come last, so that the list and not the editor is on the
  // screen when the cells are compared.
  ExpectAsArrows("Page Down in the editor", 420, At(92, 1, 4, 23), {keys::Enter, keys::PageDown, keys::Escape},
                 {keys::Down}, At(93, 2, 4, 1));
  // The editor goes round at the start just as Up does in the list: 1, then 420, then 419.
  ExpectAsArrows("Page Up in the editor on the first unit", 420, At(1, 1, 1, 1),
                 {keys::Enter, keys::PageUp, keys::PageUp, keys::Escape}, Repeated(keys::Up, 2), At(419, 16, 4, 5));
}

TEST(FindUnit, AnyLetterCaseTrailingBlanksAndNulsLeftOutRoundPastEitherEnd) {
  // This run is never started; it only supplies the renamed units to FindUnit.
  const FindRun run(420);
  const UnitTable& units = run.session.units;
  struct Case {
    const char* text;
    // The search begins one step away from this unit and tries the unit itself last. That is why
    // "panzer" from 5 gives 300, while "TIGER" from 100 comes all the way round to 100.
    int from, step;
    // Empty when a whole round finds nothing. Otherwise the first match in the direction of the
    // step wins: "Unit 42" from 1 stops at 42 though unit 420 holds the same text.
    std::optional<int> found;
  };
  const Case cases[] = {
      {"tiger", 1, 1, 100},        {"TIGER", 100, 1, 100},   // round to itself
      {"panzer", 1, 1, 5},         {"panzer", 5, 1, 300},     {"panzer", 300, 1, 5},
      {"panzer", 5, -1, 300},      {"panzer", 300, -1, 5},    {"Unit 42", 1, 1, 42},
      {"jaeger ", 1, 1, std::nullopt},  // the blanks after the name are no part of it
      {"unit 420", 419, 1, 420},   {"unit 1", 420, 1, 1},     {"zzz", 7, 1, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FindUnit(units, c.text, c.from, c.step), c.found) << c.text << " from " << c.from;
}

TEST(FindPrompt, EnterGoesToTheNextMatchAsTheArrowsWouldAndClosesTheWindow) {
  struct Case {
    const char* what;
    ListPosition start;
    std::string typed;
    std::vector<Key> arrows;
    ListPosition expected;
  };
  const Case cases[] = {
      {"first match", At(1, 1, 1, 1), "tiger", Repeated(keys::Down, 99), At(100, 2, 4, 8)},
      {"next after the highlight", At(5, 1, 1, 5), "PANZER", Repeated(keys::Down, 295), At(300, 11, 4, 1)},
      {"round past the end", At(300, 11, 4, 1), "panzer", Repeated(keys::Up, 295), At(5, 1, 1, 5)},
      {"the last unit", At(1, 1, 1, 1), "unit 420", {keys::Up}, At(420, 16, 4, 6)},
  };
  for (const Case& c : cases) {
    std::vector<Key> keys;
    // The slash opens the prompt and the rest is typed into it. The joined string is a temporary,
    // which the range-for keeps alive until the loop ends.
    for (const char ch : "/" + c.typed) keys.push_back(Key::Ordinary(static_cast<std::uint8_t>(ch)));
    keys.push_back(keys::Enter);
    ExpectAsArrows(c.what, 420, c.start, keys, c.arrows, c.expected);
  }
}

TEST(FindPrompt, NextAndPreviousAgainWithNAndCapitalN) {
  struct Case {
    const char* what;
    // Each script starts on unit 1, so "/panzer" and Enter land on 5. From there n gives 300 and a
    // second n gives 5 again, while N goes back past unit 1 to reach 300.
    std::string script;  // typed, E Enter
    int unit;
  };
  const Case cases[] = {
      {"n finds the next", "/panzerEn", 300},
      {"n goes round", "/panzerEnn", 5},
      {"N finds the one before, round", "/panzerEN", 300},
      {"N after n", "/panzerEnN", 5},
      {"n keeps the text of the last find", "/tigerEn", 100},
  };
  for (const Case& c : cases) {
    FindRun run(420);
    run.Keys(c.script);
    run.Run();
    EXPECT_EQ(run.session.position.CurrentUnit(), c.unit) << c.what;
  }
}

TEST(FindPrompt, TheWindowTheNoteAndEscape) {
  // A run without keys supplies the untouched screen that the closed prompts are compared with
  // further down.
  FindRun quiet(420, At(30, 1, 2, 7));
  quiet.Run();
  // Open: the window of the prompts, the label and the typed text with its cursor.
  FindRun open(420, At(30, 1, 2, 7));
  open.Keys("/pan");
  open.Run();
  // The border is built in a loop because the line character takes several bytes in a string, so
  // the fill constructor, which repeats a single char, cannot make it.
  EXPECT_EQ(open.Text(22, 12, 58), "╔" + [] { std::string s; for (int i = 0; i < 56; ++i) s += "═"; return s; }() + "╗");
  EXPECT_EQ(open.Text(24, 14, 10), "Find: pan_");
  EXPECT_EQ(open.screen.BackgroundAt(24, 16), LightRed & 7);
  // The label "Find: " fills columns 14 to 19, so column 20 holds the first typed letter.
  EXPECT_EQ(open.screen.ForegroundAt(24, 20), 14);
  for (int row = 26; row <= 28; ++row) EXPECT_EQ(open.Text(row, 13, 56), std::string(56, ' ')) << row;
  // No match: the note, the text kept for correction, the highlight unchanged.
  FindRun none(420, At(30, 1, 2, 7));
  none.Keys("/zzzE");
  none.Run();
  EXPECT_EQ(none.Text(26, 14, 24), "No unit name holds that.");
  EXPECT_EQ(none.Text(24, 14, 10), "Find: zzz_");
  EXPECT_EQ(none.session.position, At(30, 1, 2, 7));
  // Typing again clears the note; Backspace erases.
  FindRun corrected(420, At(30, 1, 2, 7));
  // The failed text is still in the field, so three backspaces must remove "zzz" first; without
  // them the search would be for "zzztig".
  corrected.Keys("/zzzE\b\b\btigE");
  corrected.Run();
  EXPECT_EQ(corrected.session.position.CurrentUnit(), 100);
  // Escape, and Enter on nothing typed before any find, close it leaving the list exactly as it was.
  for (const char* script : {"/tigX", "/E", "/zzzEX"}) {
    FindRun closed(420, At(30, 1, 2, 7));
    closed.Keys(script);
    closed.Run();
    EXPECT_EQ(closed.session.position, At(30, 1, 2, 7)) << script;
    // The position alone would not show a leftover window, so every cell is compared as well.
    ExpectSameCells(closed.screen, quiet.screen, script);
  }
  // n with no match (the found name pasted over) opens the window with the note and the last find as
  // its default; N before any find opens it empty.
  FindRun again(420, At(30, 1, 2, 7));
  again.Keys("/tigerE^cvpn");
  again.Run();
  EXPECT_EQ(again.Text(26, 14, 24), "No unit name holds that.");
  EXPECT_EQ(again.Text(24, 14, 15), "Find [tiger]: _");
  FindRun first(420, At(30, 1, 2, 7));
  first.Keys("N");
  first.Run();
  EXPECT_EQ(first.Text(24, 14, 7), "Find: _");
  // Escape keeps the finds as they were: n still finds the last one.
  FindRun kept(420);
  // The second prompt is left by Escape, so "xyz" must not become the last find. The first find
  // stands on 5 and n goes on with "panzer" to 300.
  kept.Keys("/panzerE/xyzXn");
  kept.Run();
  EXPECT_EQ(kept.session.position.CurrentUnit(), 300);
}

/// The keys of typing `text`, each character as typed.
std::vector<Key> Typed(std::string_view text) {
  std::vector<Key> keys;
  // Only the newline is turned into a key. E and X stay letters here, unlike in the scripts given
  // to Keys, where they mean Enter and Escape.
  for (const char c : text) keys.push_back(c == '\n' ? keys::Enter : Key::Ordinary(static_cast<std::uint8_t>(c)));
  return keys;
}

/// `parts` one after the other.
std::vector<Key> Joined(std::initializer_list<std::vector<Key>> parts) {
  std::vector<Key> keys;
  for (const std::vector<Key>& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

TEST(FindPrompt, FreshWithTheLastAsDefaultEarlierFindsAndSelectionsOfEveryKind) {
  struct Case {
    const char* what;
    std::vector<Key> keys;  // from unit 1; "\n" is Enter
    int unit;               // the unit highlighted at the end
    // The square brackets hold the default, cut to 12 characters and a "~" when longer; the text
    // after the colon is what has been typed or recalled, then the cursor.
    std::string_view prompt = {};  // row 24 from column 14 while the prompt is open; empty: closed
    // Columns named in a note count from 1 within the faulty condition: in "Cost>>5" the second
    // ">" is column 6. With several conditions the note names the one at fault first.
    std::string_view note = {};    // row 26 from column 14
  };
  const std::vector<Key> up{keys::Up}, down{keys::Down}, enter{keys::Enter};
  const Case cases[] = {
      {"empty, before any find", Typed("/"), 1, "Find: _"},
      {"Enter on nothing before any find closes", Typed("/\n"), 1},
      {"the last find as the default", Typed("/panzer\n/"), 5, "Find [panzer]: _"},
      {"Enter on nothing repeats it", Typed("/panzer\n/\n"), 300},
      {"typing replaces it", Typed("/panzer\n/tig"), 5, "Find [panzer]: tig_"},
      {"and finds what was typed", Typed("/panzer\n/tiger\n"), 100},
      {"n repeats what replaced it", Typed("/panzer\n/tiger\nn"), 100},
      {"a long default is cut", Typed("/Movement>=10 Type=Tank\n/"), 120, "Find [Movement>=10~]: _"},
      {"Up recalls the last", Joined({Typed("/panzer\n/tiger\n/"), up}), 100, "Find [tiger]: tiger_"},
      {"Up twice the one before", Joined({Typed("/panzer\n/tiger\n/"), up, up, enter}), 300},
      {"Up stops at the first", Joined({Typed("/panzer\n/tiger\n/"), up, up, up}), 100, "Find [tiger]: panzer_"},
      {"Down comes back", Joined({Typed("/panzer\n/tiger\n/"), up, up, down}), 100, "Find [tiger]: tiger_"},
      {"Down past the newest is empty", Joined({Typed("/panzer\n/"), up, down}), 5, "Find [panzer]: _"},
      {"a find made again is the newest once", Joined({Typed("/panzer\n/tiger\n/panzer\n/"), up, up, up}), 300,
       "Find [panzer]: tiger_"},
      {"a number above", Typed("/Cost>2000\n"), 150},
      {"a label", Typed("/Type=Submarine\n"), 250},
      {"a part of a label", Typed("/Type~sub\n"), 250},
      {"at least", Typed("/Movement>=10\n"), 77},
      {"n and N repeat a selection", Typed("/Movement>=10\nn"), 120},
      {"N goes back", Typed("/Movement>=10\nnN"), 77},
      {"a part of the name", Typed("/Name~tiger\n"), 100},
      {"alternatives", Typed("/Type=Submarine|Tank\n"), 120},
      {"several, all holding", Typed("/Movement>=10 Type=Tank\n"), 120},
      {"a value with blanks among several", Typed("/TargetType=soft target Cost>2000\n"), 150},
      {"none holding", Typed("/Cost>3000\n"), 1, "Find: Cost>3000_", "No unit holds all of that."},
      {"a malformed operator", Typed("/Cost>>5\n"), 1, "Find: Cost>>5_",
       "column 6: expected a value after \">\", found \">\"; the"},
      {"an unknown field", Typed("/Movment>3\n"), 1, "Find: Movment>3_",
       "column 1: unknown field \"Movment\"; did you mean"},
      {"one of several malformed", Typed("/Cost>2000 Movment>3\n"), 1, "Find: Cost>2000 Movment>3_",
       "Movment>3: column 1: unknown field \"Movment\"; did you"},
  };
  for (const Case& c : cases) {
    // A new run for each case, since a find made in one would otherwise show up as the default or
    // among the earlier finds of the next.
    FindRun run(420);
    // Conditions compare the number as shown, 180 * 12 = 2,160, so "Cost>2000" finds this unit and
    // "Cost>3000" finds none.
    UnitAt(run.session.units, 150).Stats.Cost = 180;  // shown as 2,160
    UnitAt(run.session.units, 250).Stats.Type = unit_type::Submarine;
    UnitAt(run.session.units, 77).Stats.Movement = 12;
    // Exactly 10, the lowest value that ">=10" accepts. Units 77 and 120 both pass, so n and N
    // have two matches to move between, and adding "Type=Tank" leaves just this one.
    UnitAt(run.session.units, 120).Stats.Movement = 10;
    UnitAt(run.session.units, 120).Stats.Type = unit_type::Tank;
    for (const Key& key : c.keys) run.Press({key});
    run.Run();
    EXPECT_EQ(run.session.position.CurrentUnit(), c.unit) << c.what;
    if (c.prompt.empty()) {
      EXPECT_NE(run.Text(22, 12, 1), "╔") << c.what << ": the prompt is still open";
    } else {
      // Reads only as many cells as the expected text has characters, so a long message can be
      // given by its beginning.
      EXPECT_EQ(run.Text(24, 14, static_cast<int>(c.prompt.size())), c.prompt) << c.what;
      EXPECT_EQ(run.Text(26, 14, static_cast<int>(c.note.size())), c.note) << c.what;
    }
  }
}

TEST(FindPrompt, TheHelpOpensOnF1AndCtrlGWhereAQuestionMarkIsText) {
  // Ctrl+G arrives as the ordinary character 7, whereas F1 is a key of its own; both must open the
  // help while the question mark before them goes into the text.
  for (const Key help : {keys::F1, Key::Ordinary(7)}) {
    FindRun run(420);
    run.Keys("/a?");
    run.Press({help});
    run.Run();
    EXPECT_NE(run.screen.Dump().find("Any key closes this window."), std::string::npos) << help.code;
    EXPECT_NE(run.screen.Dump().find("Type=Tank|Recon"), std::string::npos) << help.code;
  }
  FindRun pasted(420);
  pasted.Keys("/a");
  // "\a" is the same character 7, but pasted.
  pasted.keyboard.Paste("\a");
  pasted.Run();
  EXPECT_EQ(pasted.Text(24, 14, 8), "Find: a_") << "a pasted Ctrl+G is no key";
}

TEST(FindPrompt, PastedTextIsTypedAndCommandLettersAreText) {
  FindRun run(420);
  run.Keys("/");
  run.keyboard.Paste("Ti\r");
  // Type is used because Keys would take the E for Enter. The pasted and typed parts join to
  // "TiGER", which matches unit 100 in any letter case.
  run.Type("GER");
  run.Press({keys::Home, keys::Enter});
  run.Run();
  EXPECT_EQ(run.session.position.CurrentUnit(), 100);
}

}  // namespace
}  // namespace kest
