/*
 * Turns rows of wanted cells into the bytes a terminal needs and keeps a TerminalPicture in step
 * with them. ClearTerminal has to come first, since it sizes the picture and makes its cells, pen
 * and cursor known. WriteLine then compares a row with the picture and, where something must
 * change, runs MoveTo, SetPen and the character or erase output in that order. They append to the
 * caller's string and record the new state at once, so those bytes must reach the terminal in
 * order or later comparisons go wrong. BeginFrame and EndFrame bracket such a string; the title
 * functions do not touch the picture.
 */
#include "console/terminal_output.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "text/cp437.h"

namespace kest {
namespace {

// Blank runs at least this long are erased rather than written: the erase and
// the cursor move after it cost about as much as ten blanks.
constexpr int kEraseRun = 12;

// A control sequence put together before it is sent, so that the cheapest of
// several can be chosen without allocating.
struct ShortCode {
  // Not terminated: only the first `size` bytes hold anything, so the length has to travel with
  // them.
  char bytes[64];
  std::size_t size = 0;
  void Append(std::string_view text) {
    // Text beyond the room left is cut, which keeps the copy inside the array.
    const std::size_t length = std::min(text.size(), sizeof bytes - size);
    std::memcpy(bytes + size, text.data(), length);
    size += length;
  }
  // Digits are gathered lowest first and copied backwards: 120 is stored as 0, 2, 1 and appended
  // as 120. A negative number is written as 0, and zero still gives one digit because the loop
  // tests at its end.
  void AppendNumber(int number) {
    char digits[12];
    int count = 0;
    unsigned value = number < 0 ? 0u : static_cast<unsigned>(number);
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (count > 0 && size < sizeof bytes) bytes[size++] = digits[--count];
  }
};

// The ECMA-48 forms of the sequences with numbers, as xterm and its kin take them.
enum class Form { MoveTo, MoveToColumn, MoveLeftBy, Foreground, Background, Erase };

// One sequence with its numbers; empty where the terminal has none.
ShortCode Numbered(const TerminalCodes& codes, const NumberedCode& code, Form form, int first, int second = 0) {
  ShortCode out;
  if (!code) return out;
  if (!code.ecma48) {
    if (codes.format != nullptr) {
      // The formatted text lives only until the formatter's next call, so it is copied at once. A
      // null result leaves the code empty, which MoveTo reads as a sequence that is not available.
      if (const char* text = codes.format(code.terminfo.c_str(), first, second)) out.Append(text);
    }
    return out;
  }
  out.Append("\033[");
  switch (form) {
    case Form::MoveTo:
      out.AppendNumber(first + 1);
      out.Append(";");
      out.AppendNumber(second + 1);
      out.Append("H");
      break;
    case Form::MoveToColumn:
      out.AppendNumber(first + 1);
      out.Append("G");
      break;
    case Form::MoveLeftBy:
      out.AppendNumber(first);
      out.Append("D");
      break;
    case Form::Foreground:
    case Form::Background: {
      const bool fore = form == Form::Foreground;
      // Colours fall into three ranges: 4 gives ESC[34m or ESC[44m, 12 gives ESC[94m or ESC[104m,
      // and 200 gives ESC[38;5;200m or ESC[48;5;200m. Negative numbers must not get here; SetPen
      // deals with the default colours itself.
      if (first < 8) {
        out.Append(fore ? "3" : "4");
        out.AppendNumber(first);
      } else if (first < 16) {
        out.Append(fore ? "9" : "10");
        out.AppendNumber(first - 8);
      } else {
        out.Append(fore ? "38;5;" : "48;5;");
        out.AppendNumber(first);
      }
      out.Append("m");
      break;
    }
    case Form::Erase:
      out.AppendNumber(first);
      out.Append("X");
      break;
  }
  return out;
}

void Send(const ShortCode& code, std::string& out) { out.append(code.bytes, code.size); }

// Ties a pen bit to the member that switches it on. There is no code here for switching a single
// attribute off, which is why SetPen has to go through attributesOff.
struct AttributeCode {
  unsigned bit;
  std::string TerminalCodes::*code;
};

// SetPen records the wanted bits as in force after walking this table, so a pen bit without an
// entry would be noted as on though nothing was sent for it.
constexpr AttributeCode kAttributeCodes[] = {
    {.bit = pen::Bold, .code = &TerminalCodes::bold},
    {.bit = pen::Blink, .code = &TerminalCodes::blink},
    {.bit = pen::Reverse, .code = &TerminalCodes::reverse},
    {.bit = pen::Underline, .code = &TerminalCodes::underline},
    {.bit = pen::Dim, .code = &TerminalCodes::dim},
    {.bit = pen::AltCharset, .code = &TerminalCodes::altCharsetOn},
};

// The character takes no part, so the picture's pen can be compared directly with a cell.
bool SamePen(const TerminalCell& a, const TerminalCell& b) {
  return a.foreground == b.foreground && a.background == b.background && a.attributes == b.attributes;
}

// Works from what must go off to what must come on, updating the recorded pen after each reset so
// that the later steps send again whatever the reset took away. Going from bold and underline to
// underline alone sends attributesOff, then underline once more, then the colours.
void SetPen(const TerminalCodes& codes, TerminalPicture& picture, const TerminalCell& wanted, std::string& out) {
  TerminalCell& pen = picture.pen;
  if (SamePen(pen, wanted)) return;
  // Attributes are turned off all at once, and that takes the colours with them.
  if ((pen.attributes & ~wanted.attributes & ~pen::AltCharset) != 0) {
    out += codes.attributesOff;
    // On some terminals attributesOff also leaves the line-drawing set. Only then is its bit
    // cleared here; otherwise it stays recorded, and the next step sends altCharsetOff if the set
    // is no longer wanted.
    const bool endsAltCharset =
        !codes.altCharsetOff.empty() && codes.attributesOff.find(codes.altCharsetOff) != std::string::npos;
    pen.attributes &= endsAltCharset ? 0u : pen::AltCharset;
    pen.foreground = pen.background = -1;
  }
  if ((pen.attributes & pen::AltCharset) != 0 && (wanted.attributes & pen::AltCharset) == 0) {
    out += codes.altCharsetOff;
    pen.attributes &= ~pen::AltCharset;
  }
  for (const AttributeCode& attribute : kAttributeCodes) {
    if ((wanted.attributes & attribute.bit) != 0 && (pen.attributes & attribute.bit) == 0) out += codes.*attribute.code;
  }
  pen.attributes = wanted.attributes;
  // A default colour has no number to send, and defaultColours resets both sides. Going from 15 on
  // 4 to the default on 4 therefore sends ESC[39;49m and then ESC[44m to bring the background
  // back.
  if ((wanted.foreground < 0 && pen.foreground >= 0) || (wanted.background < 0 && pen.background >= 0)) {
    out += codes.defaultColours;
    pen.foreground = pen.background = -1;
  }
  // By now a wanted default already equals the recorded -1, so only real colour numbers reach
  // Numbered.
  if (wanted.foreground != pen.foreground) Send(Numbered(codes, codes.foreground, Form::Foreground, wanted.foreground), out);
  if (wanted.background != pen.background) Send(Numbered(codes, codes.background, Form::Background, wanted.background), out);
  pen.foreground = wanted.foreground;
  pen.background = wanted.background;
}

// Has to agree with what AppendCharacter writes, because MoveTo weighs these lengths against
// control sequences. A character the locale cannot encode counts as 1, the length of the "?" sent
// for it.
std::size_t EncodedLength(const TerminalCodes& codes, char32_t character) {
  if (character < 0x80) return 1;
  if (codes.utf8) return character < 0x800 ? 2 : character < 0x10000 ? 3 : 4;
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(character), &state);
  return length == static_cast<std::size_t>(-1) ? 1 : length;
}

// Blanks look alike, whatever their foreground or bold, under the same background;
// reverse and underline show the foreground on a blank too, and a blank of the
// line-drawing set is left to the terminal's own idea of it.
bool LooksSame(const TerminalCell& shown, const TerminalCell& wanted) {
  if (shown == wanted) return true;
  if (shown.character != U' ' || wanted.character != U' ') return false;
  constexpr unsigned kShowsOnBlank = pen::Reverse | pen::Underline | pen::AltCharset;
  if (shown.background != wanted.background) return false;
  if ((shown.attributes & kShowsOnBlank) != (wanted.attributes & kShowsOnBlank)) return false;
  // A plain blank going from 15 on 4 to 11 on 4 passes as the same; with reverse set it does not.
  return (shown.attributes & kShowsOnBlank) == 0 || shown.foreground == wanted.foreground;
}

// Moves the cursor to `column` of `line` the cheapest way: not at all, by
// writing again the unchanged cells between (when they need no other pen), to
// the column, or to the line and column.
void MoveTo(const TerminalCodes& codes, TerminalPicture& picture, int line, int column, std::string& out) {
  if (picture.line == line && picture.column == column) return;
  // The absolute move is the starting candidate because it alone works from an unknown cursor; the
  // others need the cursor to be on the right line already.
  ShortCode best = Numbered(codes, codes.moveTo, Form::MoveTo, line, column);
  const auto consider = [&best](const ShortCode& candidate) {
    // Only a strictly shorter candidate wins, so a tie keeps the earlier one, and an empty code,
    // which the terminal lacks, can never win.
    if (candidate.size != 0 && candidate.size < best.size) best = candidate;
  };
  if (picture.line == line && codes.moveToColumn) consider(Numbered(codes, codes.moveToColumn, Form::MoveToColumn, column));
  std::size_t stepsBack = 0;  // how many single steps left, when they are the cheapest
  if (picture.line == line && picture.column > column) {
    const int back = picture.column - column;
    // Measured in bytes, not columns, so a long moveLeft makes stepping dearer.
    const std::size_t steps = static_cast<std::size_t>(back) * codes.moveLeft.size();
    if (!codes.moveLeft.empty() && steps < best.size) stepsBack = static_cast<std::size_t>(back);
    const ShortCode by = Numbered(codes, codes.moveLeftBy, Form::MoveLeftBy, back);
    // Compared with whichever way is winning so far. From column 20 back to 15, five backspaces
    // only tie with the 5 bytes of ESC[16G, and ESC[5D wins with 4; back to 17, three backspaces
    // beat both.
    if (by.size != 0 && by.size < (stepsBack > 0 ? steps : best.size)) {
      best = by;
      stepsBack = 0;
    }
  }
  if (picture.line == line && picture.column >= 0 && picture.column < column) {
    const TerminalCell* shown = &picture.cells[static_cast<std::size_t>(line * picture.columns)];
    std::size_t cost = 0;
    bool samePen = true;
    const std::size_t bestSize = stepsBack > 0 ? stepsBack * codes.moveLeft.size() : best.size;
    // Adds up the cost of rewriting the gap, stopping at the first cell in another pen or once it
    // is no cheaper. Two blanks cost 2 bytes against 4 for ESC[4G and are rewritten; seven lose to
    // the 5 bytes of ESC[12G.
    for (int c = picture.column; c < column && samePen && cost < bestSize; ++c) {
      samePen = SamePen(shown[c], picture.pen);
      cost += EncodedLength(codes, shown[c].character);
    }
    if (samePen && cost < bestSize) {
      // These cells already show these characters in this pen, so the picture's cells stay as they
      // are and only the cursor column changes.
      for (int c = picture.column; c < column; ++c) AppendCharacter(codes, shown[c].character, out);
      picture.column = column;
      return;
    }
  }
  if (stepsBack > 0) {
    for (std::size_t step = 0; step < stepsBack; ++step) out += codes.moveLeft;
  } else {
    Send(best, out);
  }
  picture.line = line;
  picture.column = column;
}

}  // namespace

void AppendCharacter(const TerminalCodes& codes, char32_t character, std::string& out) {
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (codes.utf8) {
    AppendUtf8(out, character);
  } else {
    char bytes[MB_LEN_MAX];
    // A fresh state for each character, so nothing carries over from one conversion to the next.
    std::mbstate_t state{};
    const std::size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(character), &state);
    if (length == static_cast<std::size_t>(-1)) {
      out += '?';
    } else {
      out.append(bytes, length);
    }
  }
}

TerminalCodes Ecma48Codes() {
  TerminalCodes codes;
  // With ecma48 set, Numbered builds the bytes itself; the text then serves only to mark the
  // sequence as present, and `format` can stay null.
  const auto standard = [](std::string_view form) { return NumberedCode{.terminfo = std::string(form), .ecma48 = true}; };
  codes.moveTo = standard(ecma48::kMoveTo);
  codes.moveToColumn = standard(ecma48::kMoveToColumn);
  codes.moveLeftBy = standard(ecma48::kMoveLeftBy);
  codes.moveLeft = "\b";
  codes.foreground = standard(ecma48::kForeground);
  codes.background = standard(ecma48::kBackground);
  codes.eraseCharacters = standard(ecma48::kEraseCharacters);
  codes.utf8 = true;
  codes.clearScreen = "\033[H\033[2J";
  codes.attributesOff = "\033[m";
  codes.defaultColours = "\033[39;49m";
  codes.bold = "\033[1m";
  codes.blink = "\033[5m";
  codes.reverse = "\033[7m";
  codes.underline = "\033[4m";
  codes.dim = "\033[2m";
  codes.altCharsetOn = "\033(0";
  codes.altCharsetOff = "\033(B";
  return codes;
}

void ClearTerminal(const TerminalCodes& codes, TerminalPicture& picture, int lines, int columns, std::string& out) {
  // Cleared in the terminal's own colours, with the line-drawing set off.
  out += codes.attributesOff;
  // Sent separately only when attributesOff does not already contain it.
  if (codes.attributesOff.find(codes.altCharsetOff) == std::string::npos) out += codes.altCharsetOff;
  out += codes.clearScreen;
  picture.lines = lines;
  picture.columns = columns;
  // Default cells match what the clear leaves behind: blanks in the terminal's own colours. Old
  // contents are dropped even when the size is unchanged.
  picture.cells.assign(static_cast<std::size_t>(lines * columns), TerminalCell{});
  picture.pen = TerminalCell{};
  picture.line = 0;
  picture.column = 0;
}

void WriteLine(const TerminalCodes& codes, TerminalPicture& picture, int line, int column,
               std::span<const TerminalCell> wanted, std::string& out) {
  // A start outside the picture draws nothing, and a row too long for it is cut at the right edge.
  if (line < 0 || line >= picture.lines || column < 0 || column >= picture.columns) return;
  const int width = std::min(static_cast<int>(wanted.size()), picture.columns - column);
  TerminalCell* shown = &picture.cells[static_cast<std::size_t>(line * picture.columns + column)];
  for (int at = 0; at < width; ++at) {
    const TerminalCell& cell = wanted[static_cast<std::size_t>(at)];
    if (LooksSame(shown[at], cell)) {
      // Nothing is sent, but the wanted pen is noted so that MoveTo may rewrite this cell as part
      // of a gap. When "Tank Ab" changes colour, the blank in the middle takes the new foreground
      // here and then costs one byte to cross instead of a jump.
      shown[at] = cell;
      continue;
    }
    const int terminalColumn = column + at;
    // The picture keeps the old cell, since the terminal still shows it.
    if (codes.lastCellScrolls && line == picture.lines - 1 && terminalColumn == picture.columns - 1) continue;
    const bool erasable = cell.character == U' ' && (cell.attributes & (pen::Reverse | pen::Underline | pen::AltCharset)) == 0;
    if (erasable && codes.eraseCharacters) {
      int run = 1;
      while (at + run < width && wanted[static_cast<std::size_t>(at + run)] == cell) ++run;
      if (run >= kEraseRun) {
        // The pen must be set before the erase, which fills with the colours in force.
        MoveTo(codes, picture, line, terminalColumn, out);
        SetPen(codes, picture, cell, out);
        Send(Numbered(codes, codes.eraseCharacters, Form::Erase, run), out);
        std::fill(shown + at, shown + at + run, cell);
        // The loop adds the last step: a run of 12 from 0 leaves 11 here and goes on at 12.
        at += run - 1;
        continue;  // the cursor stays where the erasing began
      }
    }
    // The move goes first, so a gap is judged against the pen still in force from the previous
    // output.
    MoveTo(codes, picture, line, terminalColumn, out);
    SetPen(codes, picture, cell, out);
    AppendCharacter(codes, cell.character, out);
    shown[at] = cell;
    // After the last column the cursor waits to wrap, in a place terminals disagree on.
    picture.column = terminalColumn + 1 < picture.columns ? terminalColumn + 1 : -1;
    // With line and column both unknown, the next move has to be the absolute one.
    if (picture.column < 0) picture.line = -1;
  }
}

void BeginFrame(bool synchronized, std::string& out) {
  out.clear();
  if (synchronized) out += kSynchronizedUpdateBegin;
}

// The view points into `out` and holds only until that string changes. `synchronized` must be the
// value given to BeginFrame.
std::string_view EndFrame(bool synchronized, std::string& out) {
  if (!synchronized) return out;
  // Only the opening mark is there, so nothing was drawn and the mark is not sent either.
  if (out.size() == kSynchronizedUpdateBegin.size()) return {};
  out += kSynchronizedUpdateEnd;
  return out;
}

void ResetPen(const TerminalCodes& codes, TerminalPicture& picture, std::string& out) {
  SetPen(codes, picture, TerminalCell{}, out);
  MoveTo(codes, picture, 0, 0, out);
}

TitleCodes TitleCodesOf(std::string_view term, std::string tsl, std::string fsl) {
  // Both halves are needed; a start without an end could leave the terminal reading later output
  // as title.
  if (!tsl.empty() && !fsl.empty()) return {.start = std::move(tsl), .end = std::move(fsl)};
  // xterm's descriptions leave the title out, though every terminal of the family takes it.
  if (term == "xterm" || term.starts_with("xterm-")) return {.start = "\033]2;", .end = "\007"};
  return {};
}

std::string TitleSequence(const TitleCodes& codes, std::string_view title) {
  if (!codes) return "";
  std::string bytes = codes.start;
  for (const char c : title) bytes += c >= ' ' && c <= '~' ? c : '?';
  return bytes + codes.end;
}

}  // namespace kest
