#include "console/terminfo.h"

#include <term.h>
#include <unistd.h>

#include <cstdlib>

// The description's capabilities are macros of <term.h>; none of them is used by name here.
#undef lines
#undef columns

namespace kest {
namespace {

// A capability's text, padding ($<5>) left out: it is for terminals that need delays, no part of the bytes.
std::string WithoutPadding(const char* value) {
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
  std::string text;
  for (const char* c = value; *c != '\0'; ++c) {
    if (c[0] == '$' && c[1] == '<') {
      while (*c != '\0' && *c != '>') ++c;
      if (*c == '\0') break;
      continue;
    }
    text += *c;
  }
  return text;
}

std::string Capability(const char* name) { return WithoutPadding(tigetstr(name)); }

// `name` formatted with its numbers; empty where the terminal has none.
std::string Formatted(const char* name, int first, int second = 0) {
  const std::string capability = Capability(name);
  if (capability.empty()) return "";
  return WithoutPadding(tiparm(capability.c_str(), first, second));
}

bool HasFlag(const char* name) { return tigetflag(name) > 0; }

// The terminal's sequence for `name`; where its description gives exactly the
// ECMA-48 form, the writer formats that directly.
NumberedCode Numbered(const char* name, std::string_view ecma48) {
  std::string capability = Capability(name);
  const bool standard = capability == ecma48;
  return {.terminfo = std::move(capability), .ecma48 = standard};
}

const char* FormatWithTerminfo(const char* capability, int first, int second) {
  return tiparm(capability, first, second);
}

}  // namespace

bool LoadTerminalDescription() {
  int error = 0;
  return setupterm(nullptr, STDOUT_FILENO, &error) == 0;
}

bool CanPlaceCursor() { return !Capability("cup").empty(); }

TerminalCodes CodesOfTerminal(bool utf8) {
  TerminalCodes codes;
  codes.moveTo = Numbered("cup", ecma48::kMoveTo);
  codes.moveToColumn = Numbered("hpa", ecma48::kMoveToColumn);
  codes.moveLeftBy = Numbered("cub", ecma48::kMoveLeftBy);
  codes.moveLeft = Capability("cub1");
  codes.foreground = Numbered("setaf", ecma48::kForeground);
  codes.background = Numbered("setab", ecma48::kBackground);
  // Erasing blanks in the current background only where the terminal does so.
  if (HasFlag("bce")) codes.eraseCharacters = Numbered("ech", ecma48::kEraseCharacters);
  codes.format = FormatWithTerminfo;
  codes.utf8 = utf8;
  codes.clearScreen = Capability("clear");
  codes.attributesOff = Capability("sgr0");
  codes.defaultColours = Capability("op");
  codes.bold = Capability("bold");
  codes.blink = Capability("blink");
  codes.reverse = Capability("rev");
  codes.underline = Capability("smul");
  codes.dim = Capability("dim");
  codes.altCharsetOn = Capability("smacs");
  codes.altCharsetOff = Capability("rmacs");
  codes.lastCellScrolls = HasFlag("am") && !HasFlag("xenl");
  return codes;
}

TitleCodes TitleCodesOfTerminal() {
  const char* term = std::getenv("TERM");
  return TitleCodesOf(term != nullptr ? term : "", Formatted("tsl", 0), Capability("fsl"));
}

TerminalColours ColoursOfTerminal() {
  const int colours = tigetnum("colors");
  const int pairs = tigetnum("pairs");
  const bool setsColours = (!Capability("setaf").empty() || !Capability("setf").empty()) &&
                           (!Capability("setab").empty() || !Capability("setb").empty());
  return {.hasColours = colours >= 0 && pairs >= 0 && setsColours, .colours = colours, .pairs = pairs};
}

std::string TakeOverSequence(int height) {
  std::string bytes = Capability("enacs");
  bytes += Capability("smcup");
  bytes += Formatted("csr", 0, height - 1);
  bytes += Capability("sgr0");
  bytes += Capability("rmir");
  if (HasFlag("am")) bytes += Capability("smam");
  // The cursor keys' mode only: with the keypad left numeric, its keys send the characters
  // they show in every terminal (in the application mode some send "," for "+" and lose "-").
  std::string keys = Capability("smkx");
  if (const std::size_t at = keys.find("\033="); at != std::string::npos) keys.erase(at, 2);
  bytes += keys;
  bytes += Capability("smm");
  bytes += Capability("civis");
  return bytes;
}

std::string GiveBackSequence(int height, bool coloured) {
  std::string bytes = Capability("op");
  bytes += Formatted("cup", height - 1, 0);
  if (coloured) bytes += Capability("el");  // the bottom line in the terminal's own colours
  bytes += Capability("cnorm");
  bytes += Capability("rmcup");
  bytes += '\r';
  bytes += Capability("rmkx");
  return bytes;
}

std::array<char, 128> LineDrawingSet() {
  std::array<char, 128> set{};
  if (Capability("smacs").empty()) return set;
  const std::string pairs = Capability("acsc");
  for (std::size_t at = 0; at + 1 < pairs.size(); at += 2) {
    const auto letter = static_cast<unsigned char>(pairs[at]);
    if (letter < set.size()) set[letter] = pairs[at + 1];
  }
  return set;
}

}  // namespace kest
