#include "console/terminal_output.h"

#include <algorithm>

#include "text/cp437.h"

namespace kest {
namespace {

// Blank runs at least this long are erased rather than written: the erase and
// the cursor move after it cost about as much as ten blanks.
constexpr int kEraseRun = 12;

struct AttributeCode {
  unsigned bit;
  std::string TerminalCodes::*code;
};

constexpr AttributeCode kAttributeCodes[] = {
    {.bit = pen::Bold, .code = &TerminalCodes::bold},
    {.bit = pen::Blink, .code = &TerminalCodes::blink},
    {.bit = pen::Reverse, .code = &TerminalCodes::reverse},
    {.bit = pen::Underline, .code = &TerminalCodes::underline},
    {.bit = pen::Dim, .code = &TerminalCodes::dim},
    {.bit = pen::AltCharset, .code = &TerminalCodes::altCharsetOn},
};

bool SamePen(const TerminalCell& a, const TerminalCell& b) {
  return a.foreground == b.foreground && a.background == b.background && a.attributes == b.attributes;
}

void SetPen(const TerminalCodes& codes, TerminalPicture& picture, const TerminalCell& wanted, std::string& out) {
  TerminalCell& pen = picture.pen;
  if (SamePen(pen, wanted)) return;
  // Attributes are turned off all at once, and that takes the colours with them.
  if ((pen.attributes & ~wanted.attributes & ~pen::AltCharset) != 0) {
    out += codes.attributesOff;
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
  if ((wanted.foreground < 0 && pen.foreground >= 0) || (wanted.background < 0 && pen.background >= 0)) {
    out += codes.defaultColours;
    pen.foreground = pen.background = -1;
  }
  if (wanted.foreground != pen.foreground && codes.foreground) out += codes.foreground(wanted.foreground);
  if (wanted.background != pen.background && codes.background) out += codes.background(wanted.background);
  pen.foreground = wanted.foreground;
  pen.background = wanted.background;
}

std::size_t EncodedLength(const TerminalCodes& codes, char32_t character) {
  if (character < 0x80) return 1;
  std::string bytes;
  codes.appendCharacter(character, bytes);
  return bytes.size();
}

// Moves the cursor to `column` of `line` the cheapest way: not at all, by
// writing again the unchanged cells between (when they need no other pen), to
// the column, or to the line and column.
void MoveTo(const TerminalCodes& codes, TerminalPicture& picture, int line, int column, std::string& out) {
  if (picture.line == line && picture.column == column) return;
  std::string best = codes.moveTo(line, column);
  const auto consider = [&best](std::string candidate) {
    if (!candidate.empty() && candidate.size() < best.size()) best = std::move(candidate);
  };
  if (picture.line == line && codes.moveToColumn) consider(codes.moveToColumn(column));
  if (picture.line == line && picture.column > column) {
    const int back = picture.column - column;
    if (!codes.moveLeft.empty() && back * codes.moveLeft.size() < best.size()) {
      std::string steps;
      for (int step = 0; step < back; ++step) steps += codes.moveLeft;
      consider(std::move(steps));
    }
    if (codes.moveLeftBy) consider(codes.moveLeftBy(back));
  }
  if (picture.line == line && picture.column >= 0 && picture.column < column) {
    const TerminalCell* shown = &picture.cells[static_cast<std::size_t>(line * picture.columns)];
    std::size_t cost = 0;
    bool samePen = true;
    for (int c = picture.column; c < column && samePen && cost < best.size(); ++c) {
      samePen = SamePen(shown[c], picture.pen);
      cost += EncodedLength(codes, shown[c].character);
    }
    if (samePen && cost < best.size()) {
      for (int c = picture.column; c < column; ++c) codes.appendCharacter(shown[c].character, out);
      picture.column = column;
      return;
    }
  }
  out += best;
  picture.line = line;
  picture.column = column;
}

}  // namespace

TerminalCodes Ecma48Codes() {
  TerminalCodes codes;
  codes.moveTo = [](int line, int column) {
    return "\033[" + std::to_string(line + 1) + ";" + std::to_string(column + 1) + "H";
  };
  codes.moveToColumn = [](int column) { return "\033[" + std::to_string(column + 1) + "G"; };
  codes.moveLeftBy = [](int count) { return "\033[" + std::to_string(count) + "D"; };
  codes.moveLeft = "\b";
  codes.foreground = [](int colour) {
    if (colour < 8) return "\033[3" + std::to_string(colour) + "m";
    if (colour < 16) return "\033[9" + std::to_string(colour - 8) + "m";
    return "\033[38;5;" + std::to_string(colour) + "m";
  };
  codes.background = [](int colour) {
    if (colour < 8) return "\033[4" + std::to_string(colour) + "m";
    if (colour < 16) return "\033[10" + std::to_string(colour - 8) + "m";
    return "\033[48;5;" + std::to_string(colour) + "m";
  };
  codes.eraseCharacters = [](int count) { return "\033[" + std::to_string(count) + "X"; };
  codes.appendCharacter = [](char32_t character, std::string& out) { AppendUtf8(out, character); };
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
  if (codes.attributesOff.find(codes.altCharsetOff) == std::string::npos) out += codes.altCharsetOff;
  out += codes.clearScreen;
  picture.lines = lines;
  picture.columns = columns;
  picture.cells.assign(static_cast<std::size_t>(lines * columns), TerminalCell{});
  picture.pen = TerminalCell{};
  picture.line = 0;
  picture.column = 0;
}

void WriteLine(const TerminalCodes& codes, TerminalPicture& picture, int line, std::span<const TerminalCell> wanted,
               std::string& out) {
  if (line < 0 || line >= picture.lines) return;
  const int width = std::min(static_cast<int>(wanted.size()), picture.columns);
  TerminalCell* shown = &picture.cells[static_cast<std::size_t>(line * picture.columns)];
  for (int column = 0; column < width; ++column) {
    const TerminalCell& cell = wanted[static_cast<std::size_t>(column)];
    if (shown[column] == cell) continue;
    if (codes.lastCellScrolls && line == picture.lines - 1 && column == picture.columns - 1) continue;
    const bool erasable = cell.character == U' ' && (cell.attributes & (pen::Reverse | pen::Underline | pen::AltCharset)) == 0;
    if (erasable && codes.eraseCharacters) {
      int run = 1;
      while (column + run < width && wanted[static_cast<std::size_t>(column + run)] == cell) ++run;
      if (run >= kEraseRun) {
        MoveTo(codes, picture, line, column, out);
        SetPen(codes, picture, cell, out);
        out += codes.eraseCharacters(run);
        std::fill(shown + column, shown + column + run, cell);
        column += run - 1;
        continue;  // the cursor stays where the erasing began
      }
    }
    MoveTo(codes, picture, line, column, out);
    SetPen(codes, picture, cell, out);
    codes.appendCharacter(cell.character, out);
    shown[column] = cell;
    // After the last column the cursor waits to wrap, in a place terminals disagree on.
    picture.column = column + 1 < picture.columns ? column + 1 : -1;
    if (picture.column < 0) picture.line = -1;
  }
}

void ResetPen(const TerminalCodes& codes, TerminalPicture& picture, std::string& out) {
  SetPen(codes, picture, TerminalCell{}, out);
  MoveTo(codes, picture, 0, 0, out);
}

}  // namespace kest
