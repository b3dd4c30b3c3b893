/*
 * Checks the exact bytes the terminal writer produces, with no terminal attached. The drawing
 * tests clear a small picture, write starting rows, empty the output string while keeping the
 * picture, and compare what the next change appends. Pen and cursor thus carry over from step to
 * step, and the expected bytes depend on that order. Frame marks and window titles are checked
 * from tables of their own.
 */
#include "console/terminal_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_line.h"

namespace kest {
namespace {

constexpr int kLines = 2;
// As wide as the shortest run of blanks that is erased, so only a row blank from end to end gets
// the erase sequence; the ten blanks after "ab" are written out.
constexpr int kColumns = 12;

/// A line of text in one pen, blanks to the end.
struct Text {
  std::string_view text;
  // Colour 15 on 4 goes out as ESC[97m and ESC[44m.
  short foreground = 15;
  short background = 4;
  unsigned attributes = 0;
};

// Gives a full row whatever the length of the text: short text is padded and long text cut. The
// padding keeps the colours and the other attributes but leaves the line-drawing set, so blanks
// after a line-drawing letter stay ordinary blanks.
std::vector<TerminalCell> CellsOf(const Text& line) {
  std::vector<TerminalCell> cells(kColumns, TerminalCell{U' ', line.foreground, line.background,
                                                          line.attributes & ~pen::AltCharset});
  for (std::size_t i = 0; i < line.text.size() && i < cells.size(); ++i) {
    // Through unsigned char, so a byte above 127 does not turn into a huge character number where
    // char is signed.
    cells[i].character = static_cast<unsigned char>(line.text[i]);
    cells[i].attributes = line.attributes;
  }
  return cells;
}

// Spells out the escape character so that a failed comparison can be read; other control
// characters, such as backspace, pass through unchanged.
std::string Visible(const std::string& bytes) {
  std::string out;
  for (char c : bytes) out += c == '\033' ? std::string("ESC") : std::string(1, c);
  return out;
}

struct Case {
  const char* what;
  std::vector<Text> before;  // lines 0, 1 ... written first, their bytes not looked at
  // Written over the rows of `before` with their pen still in force.
  std::vector<Text> after;
  std::string_view bytes;    // what the change sends
  bool lastCellScrolls = false;
};

// The starting rows leave their colours set, so expected bytes name only what differs: "Tank Ab"
// going from 15 to 11 needs ESC[93m and no background. A starting row written up to its last
// column also leaves the cursor unknown, hence the absolute move at the front.
const Case kCases[] = {
    {"nothing changed: nothing sent", {{"Tank"}}, {{"Tank"}}, ""},
    {"a new foreground: every character again, the colour once, the blanks after them left alone",
     {{"Tank Ab"}},
     {{"Tank Ab", 11}},
     "\033[1;1H\033[93mTank Ab"},
    {"blanks that change only their foreground send nothing", {{"ab", 15, 4}, {"", 15, 4}},
     {{"ab", 15, 4}, {"", 11, 4}}, ""},
    {"reverse and underline blanks show their foreground",
     {{"", 15, 4, pen::Reverse}},
     {{"", 11, 4, pen::Reverse}},
     "\033[1;1H\033[93m            "},
    {"a short gap is written again, a long one jumped along the line",
     {{"a  b       c"}},
     {{"x  y       z"}},
     "\033[1;1Hx  y\033[12Gz"},
    {"the colour is sent once, on the next line too",
     {{"abcd", 15, 4}, {"ef", 15, 4}},
     {{"abcd", 15, 4}, {"xy", 11, 4}},
     "\033[2;1H\033[93mxy"},
    {"only the background changes: only the background is sent",
     {{"ab"}},
     {{"ab", 15, 1}},
     "\033[1;1H\033[41mab          "},
    {"a long run of blanks is erased", {{"abcdefghijkl"}}, {{""}}, "\033[1;1H\033[12X"},
    {"an attribute turned off takes the colours with it",
     {{"ab", 15, 4, pen::Bold}},
     {{"ab", 15, 4}},
     "\033[1;1H\033[m\033[97m\033[44mab"},
    {"the default colours: the blanks change background too",
     {{"ab"}},
     {{"ab", -1, -1}},
     "\033[1;1H\033[39;49mab          "},
    {"the line-drawing set on and off",
     {{""}, {""}},
     {{"q", 15, 4, pen::AltCharset}, {"a"}},
     "\033[1;1H\033(0q\033[2;1H\033(Ba"},
    {"the bottom right cell is left alone where writing it would scroll",
     {{""}, {""}},
     {{""}, {"           x"}},
     "",
     true},
};

TEST(TerminalOutput, SendsOnlyWhatChangedAndTheShortestWayThere) {
  for (const Case& c : kCases) {
    TerminalCodes codes = Ecma48Codes();
    codes.lastCellScrolls = c.lastCellScrolls;
    TerminalPicture picture;
    std::string out;
    // Needed before any WriteLine, which draws nothing in a picture of no size.
    ClearTerminal(codes, picture, kLines, kColumns, out);
    for (std::size_t line = 0; line < c.before.size(); ++line) {
      WriteLine(codes, picture, static_cast<int>(line), 0, CellsOf(c.before[line]), out);
    }
    // Drops the bytes but not the picture, which goes on describing the starting rows.
    out.clear();
    for (std::size_t line = 0; line < c.after.size(); ++line) {
      WriteLine(codes, picture, static_cast<int>(line), 0, CellsOf(c.after[line]), out);
    }
    EXPECT_EQ(Visible(out), Visible(std::string(c.bytes))) << c.what;
    // Sending the same again sends nothing: the picture knows what is shown.
    std::string again;
    // Holds for the bottom right cell too: it still differs from the picture, but is skipped
    // again.
    for (std::size_t line = 0; line < c.after.size(); ++line) {
      WriteLine(codes, picture, static_cast<int>(line), 0, CellsOf(c.after[line]), again);
    }
    EXPECT_EQ(Visible(again), "") << c.what;
  }
}

TEST(TerminalOutput, AValueSteppedInPlaceCostsAStepBackAndItsDigit) {
  TerminalCodes codes = Ecma48Codes();
  TerminalPicture picture;
  std::string out;
  ClearTerminal(codes, picture, kLines, kColumns, out);
  // Writes through to the last column, so the cursor is unknown afterwards and the first change
  // below needs an absolute move.
  WriteLine(codes, picture, 0, 0, CellsOf({"Range: 99"}), out);
  out.clear();
  WriteLine(codes, picture, 0, 0, CellsOf({"Range: 98"}), out);
  // The changed digit is at column 8 counted from 0, sent as 9. The cursor then rests at column 9,
  // known again.
  EXPECT_EQ(Visible(out), Visible("\033[1;9H8"));
  out.clear();
  WriteLine(codes, picture, 0, 0, CellsOf({"Range: 97"}), out);
  // One backspace from column 9 to 8 costs 1 byte, against 4 for ESC[9G.
  EXPECT_EQ(Visible(out), Visible("\b7"));
  out.clear();
  WriteLine(codes, picture, 0, 0, CellsOf({"Range:  7"}), out);
  // Only the tens digit changes, at column 7: two backspaces from column 9, then the blank. The 7
  // after it already stands.
  EXPECT_EQ(Visible(out), Visible("\b\b "));
  codes.moveLeft.clear();
  out.clear();
  WriteLine(codes, picture, 0, 0, CellsOf({"Range: 17"}), out);
  // From column 8 to 7, ESC[8G and ESC[1D are both 4 bytes long, and the tie keeps the column
  // form, which is considered first.
  EXPECT_EQ(Visible(out), Visible("\033[8G1")) << "without a one-column step, the column";
}

// A frame is wrapped in the synchronized update only on a terminal that has it,
// and a frame that draws nothing sends nothing either way. The same buffer
// serves one frame after another.
TEST(TerminalOutput, FramesAreHeldBackOnlyWhereTheTerminalCan) {
  struct FrameCase {
    bool synchronized;
    std::string_view drawn;
    std::string_view sent;
  };
  const FrameCase cases[] = {
      {false, "", ""},
      {false, "\033[1;1Hx", "\033[1;1Hx"},
      {true, "", ""},
      {true, "\033[1;1Hx", "\033[?2026h\033[1;1Hx\033[?2026l"},
  };
  // Starts with leftovers, so the first case fails if BeginFrame does not empty the buffer.
  std::string out = "what the frame before sent";
  for (const FrameCase& c : cases) {
    BeginFrame(c.synchronized, out);
    out += c.drawn;
    // Copied into a string because EndFrame returns a view of `out`.
    EXPECT_EQ(Visible(std::string(EndFrame(c.synchronized, out))), Visible(std::string(c.sent)))
        << c.synchronized << " " << Visible(std::string(c.drawn));
  }
}

TEST(TerminalOutput, ClearingAndHandingBack) {
  TerminalCodes codes = Ecma48Codes();
  TerminalPicture picture;
  std::string out;
  ClearTerminal(codes, picture, kLines, kColumns, out);
  // ESC[m does not contain the code that leaves the line-drawing set, so that code is sent as well
  // before the clear.
  EXPECT_EQ(Visible(out), Visible("\033[m\033(B\033[H\033[2J"));
  EXPECT_EQ(picture.cells.size(), static_cast<std::size_t>(kLines * kColumns));

  WriteLine(codes, picture, 1, 0, CellsOf({"ab", 14, 1, pen::Blink}), out);
  out.clear();
  ResetPen(codes, picture, out);
  // Turning blink off takes the colours along, so no default-colour sequence follows. The row was
  // written to its last column, so going home takes the absolute move.
  EXPECT_EQ(Visible(out), Visible("\033[m\033[1;1H"));
  EXPECT_EQ(picture.pen, TerminalCell{});
}

TEST(WindowTitle, SentOnlyWhereTheTerminalTakesItAndNeverEndedByTheName) {
  const struct {
    const char* term;
    const char* tsl;
    const char* fsl;
    // The " *" comes from passing true to WindowTitle below.
    const char* sent;  // for "kestedit: U.EQP *"; empty: nothing is sent
  } cases[] = {
      {"xterm", "", "", "\033]2;kestedit: U.EQP *\007"},
      {"xterm-256color", "", "", "\033]2;kestedit: U.EQP *\007"},
      {"tmux-256color", "\033]2;", "\033\\", "\033]2;kestedit: U.EQP *\033\\"},
      {"xterm-kitty", "\033]0;", "\007", "\033]0;kestedit: U.EQP *\007"},  // the description's own codes first
      {"linux", "", "", ""},
      {"vt100", "", "", ""},
      {"screen", "", "", ""},
      {"xtermish", "", "", ""},  // not of the family
      {"dumb", "\033]2;", "", ""},  // half a pair is none
  };
  for (const auto& c : cases) {
    const TitleCodes codes = TitleCodesOf(c.term, c.tsl, c.fsl);
    EXPECT_EQ(Visible(TitleSequence(codes, WindowTitle("U.EQP", true))), Visible(c.sent)) << c.term;
    // The codes must also test false where nothing is sent, because callers ask them before
    // keeping or restoring a title.
    EXPECT_EQ(static_cast<bool>(codes), c.sent[0] != '\0') << c.term;
  }
  // The second name below holds five bytes outside printable ASCII: the bell, the escape, the
  // newline and two bytes of one UTF-8 letter. Each becomes one "?", and the only bell left is the
  // one that ends the sequence.
  const TitleCodes xterm = TitleCodesOf("xterm", "", "");
  EXPECT_EQ(TitleSequence(xterm, WindowTitle("U.EQP", false)), "\033]2;kestedit: U.EQP\007");
  // A name holding the sequence's end, or any control character, cannot end it or start another.
  EXPECT_EQ(Visible(TitleSequence(xterm, WindowTitle("a\007b\033]2;x\n\xc3\x84.EQP", false))),
            Visible("\033]2;kestedit: a?b?]2;x???.EQP\007"));
}

}  // namespace
}  // namespace kest
