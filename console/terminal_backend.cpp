// The only file that talks to curses. Keys, the bytes sent for changed cells,
// colours and glyphs are decided by the pure functions beside it; this file
// does the terminal's plumbing.
#include "console/terminal_backend.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "console/key_decoder.h"
#include "console/key_line.h"
#include "console/terminal_colours.h"
#include "console/terminal_glyphs.h"
#include "console/terminal_layout.h"
#include "console/terminal_output.h"
#include "text/cp437.h"

namespace kest {
namespace {

// Every signal whose default would end the program without a word: each ends
// it in order instead, with the terminal given back and unsaved work rescued.
constexpr int kEndSignals[] = {SIGTERM, SIGHUP,  SIGINT,    SIGQUIT, SIGUSR1, SIGUSR2,
                               SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGTRAP};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// A closed pipe shows up as a failing write, which the program handles itself.
constexpr int kIgnoredSignals[] = {SIGPIPE};
constexpr int kHandledSignals = std::size(kEndSignals) + std::size(kCrashSignals) + std::size(kIgnoredSignals);

// A signal handler can reach static storage only: the signal that asked the
// program to end, and what a crash needs to give the terminal back.
volatile std::sig_atomic_t gEndSignal = 0;
volatile std::sig_atomic_t gCrashRestores = 0;
termios gCrashModes{};
CrashHook gCrashHook = nullptr;
const void* gCrashContext = nullptr;

// Reset colours, show the cursor, leave the alternate screen, keypad mode and bracketed paste.
constexpr char kCrashReset[] = "\033[0m\033[?25h\033[?1049l\033[?1l\033>\033[?2004l";

// How long the rest of an escape sequence may take after its last byte before
// what came is taken as it stands (a lone Escape is then the Escape key).
constexpr int kEscapeDelayMilliseconds = 25;
// A paste whose end mark has not come this long after its last byte is dropped,
// so a terminal that loses the mark cannot swallow every later key.
constexpr int kPasteGapMilliseconds = 2000;

void OnEndSignal(int signal) { gEndSignal = signal; }

// Async-signal-safe calls only; the handler was reset to the default on entry.
void OnCrash(int signal) {
  if (gCrashRestores != 0 && gEndSignal != SIGHUP) {
    if (write(STDOUT_FILENO, kCrashReset, sizeof kCrashReset - 1) < 0) {
      // Nothing more can be done from here.
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &gCrashModes);
  }
  if (gCrashHook != nullptr) {
    if (const char* note = gCrashHook(gCrashContext)) {
      if (write(STDERR_FILENO, note, std::strlen(note)) < 0) {
        // Nothing more can be done from here.
      }
    }
  }
  raise(signal);
}

// One code page 437 code as curses draws it.
struct CellGlyph {
  wchar_t character = L' ';
  attr_t attributes = A_NORMAL;
};

}  // namespace

void SetCrashHook(CrashHook hook, const void* context) {
  gCrashHook = hook;
  gCrashContext = context;
}

struct TerminalBackend::State {
  explicit State(TextScreen& shown) : screen(shown) {}

  TextScreen& screen;
  SCREEN* terminal = nullptr;
  bool open = false;
  bool hungUp = false;  // after a hangup nothing may be written to the terminal
  ColourMode colours = ColourMode::Monochrome;
  std::array<CellGlyph, 256> glyphs{};

  termios savedModes{};
  bool modesSaved = false;
  sigset_t savedMask{};
  sigset_t waitMask{};  // the mask while waiting for keys: end signals let in
  struct sigaction savedActions[kHandledSignals] = {};

  const ScreenNotes* notes = nullptr;  // what the screens publish, once the program follows them
  bool utf8 = false;
  TerminalLayout layout;
  bool redrawAll = true;
  std::uint64_t presentedWrites = 0;
  std::string keyLineShown;
  int noteEscapes = 0;  // Escapes pressed in the size note while changes are unsaved

  int lines = 0;  // the terminal's size the layout was made for
  int columns = 0;

  TerminalCodes codes;                              // the terminal's control sequences
  TerminalPicture picture;                          // what the terminal shows
  std::vector<std::pair<short, short>> pairColours;  // the terminal colours of each colour pair
  std::vector<cchar_t> drawnLine;                   // kept from one update to the next: no allocation per key
  std::vector<TerminalCell> cellLine;
  std::string output;

  KeyDecoder decoder;
  std::deque<Key> keys;  // decoded, not yet taken
  std::chrono::steady_clock::time_point lastInput{};
};

namespace {

using State = TerminalBackend::State;

void PrepareGlyphs(State& state, bool utf8) {
  for (int code = 0; code < 256; ++code) {
    const Glyph glyph = GlyphOf(static_cast<std::uint8_t>(code), utf8);
    CellGlyph& cell = state.glyphs[code];
    if (glyph.lineDrawing) {
      // acs_map holds the terminal's own choice, with an ASCII stand-in where it has none.
      const chtype drawn = NCURSES_ACS(glyph.character);
      cell = {.character = static_cast<wchar_t>(drawn & A_CHARTEXT), .attributes = drawn & A_ATTRIBUTES};
    } else if (wcwidth(static_cast<wchar_t>(glyph.character)) == 1) {
      cell = {.character = static_cast<wchar_t>(glyph.character)};
    } else {
      cell = {.character = static_cast<wchar_t>(AsciiOf(static_cast<std::uint8_t>(code)))};
    }
  }
}

void PrepareColours(State& state) {
  const char* noColour = std::getenv("NO_COLOR");
  const bool colourless = noColour != nullptr && noColour[0] != '\0';
  if (has_colors() && !colourless) start_color();
  state.colours = ColourModeFor(has_colors(), COLORS, COLOR_PAIRS, colourless);
  for (int foreground = 0; foreground < 16; ++foreground) {
    for (int background = 0; background < 8; ++background) {
      const CellStyle style = StyleOfColours(foreground, background, state.colours);
      if (style.pair != 0) init_pair(static_cast<short>(style.pair), static_cast<short>(style.cursesForeground),
                                     static_cast<short>(style.cursesBackground));
    }
  }
}

void InstallSignals(State& state) {
  struct sigaction end {};
  end.sa_handler = OnEndSignal;  // no SA_RESTART: a signal ends the wait for a key
  sigemptyset(&end.sa_mask);
  struct sigaction crash {};
  crash.sa_handler = OnCrash;
  crash.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&crash.sa_mask);
  int slot = 0;
  for (int signal : kEndSignals) sigaction(signal, &end, &state.savedActions[slot++]);
  for (int signal : kCrashSignals) sigaction(signal, &crash, &state.savedActions[slot++]);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int signal : kIgnoredSignals) sigaction(signal, &ignore, &state.savedActions[slot++]);

  // End signals are let in only while waiting for a key, so they never cut a
  // file write short; the wait then ends and the program leaves in order.
  sigset_t ends;
  sigemptyset(&ends);
  for (int signal : kEndSignals) sigaddset(&ends, signal);
  sigprocmask(SIG_BLOCK, &ends, &state.savedMask);
  state.waitMask = state.savedMask;
  for (int signal : kEndSignals) sigdelset(&state.waitMask, signal);
}

void RestoreSignals(State& state) {
  gCrashRestores = 0;
  int slot = 0;
  for (int signal : kEndSignals) sigaction(signal, &state.savedActions[slot++], nullptr);
  for (int signal : kCrashSignals) sigaction(signal, &state.savedActions[slot++], nullptr);
  for (int signal : kIgnoredSignals) sigaction(signal, &state.savedActions[slot++], nullptr);
  // An end signal still pending (a hangup that follows the lost terminal) is
  // taken here: unblocked, it would end the program on its way out, before
  // its closing note.
  sigset_t ends;
  sigemptyset(&ends);
  for (int signal : kEndSignals) sigaddset(&ends, signal);
  const timespec now{};
  while (sigtimedwait(&ends, nullptr, &now) > 0) {
  }
  sigprocmask(SIG_SETMASK, &state.savedMask, nullptr);
}

FocusRows Focus(const State& state) { return state.notes != nullptr ? state.notes->focus : FocusRows{}; }

bool Unsaved(const State& state) { return state.notes != nullptr && state.notes->Unsaved(); }

// The layout for the terminal's size and the screens' focus; anything new is drawn afresh.
void UpdateLayout(State& state) {
  const TerminalLayout layout = LayoutFor(LINES, COLS, Focus(state), state.layout.firstRow);
  if (layout == state.layout) return;
  if (layout.view != state.layout.view) state.noteEscapes = 0;
  state.layout = layout;
  state.redrawAll = true;
}

void Layout(State& state) {
  state.redrawAll = true;
  UpdateLayout(state);
}

NoteEscape NoteEscapeOf(const State& state) {
  if (!Unsaved(state)) return NoteEscape::Leaves;
  return state.noteEscapes > 0 ? NoteEscape::PressedOnce : NoteEscape::AsksTwice;
}

void DrawSizeNote(const State& state) {
  wattrset(stdscr, A_NORMAL);
  for (const NoteLine& line : SizeNote(LINES, COLS, NoteEscapeOf(state))) {
    mvwaddnstr(stdscr, line.line, line.column, line.text.c_str(), COLS - line.column);
  }
}

// Asks the terminal to make itself 80 x 50 (the xterm window sequence; others ignore it).
void AskForWholeScreen() {
  const std::string ask = "\033[8;" + std::to_string(TextScreen::kRows) + ";" + std::to_string(TextScreen::kColumns) + "t";
  if (write(STDOUT_FILENO, ask.data(), ask.size()) < 0) {
    // A terminal that cannot take it stays as it is; the note still says what to do.
  }
}

// A key while the size note is up: Escape leaves (twice with unsaved changes), Enter asks for room.
void ActOnNoteKey(State& state, Key key) {
  if (key == keys::Escape) {
    if (!Unsaved(state) || state.noteEscapes > 0) throw LeftFromSizeNote();
    state.noteEscapes = 1;
    state.redrawAll = true;
    return;
  }
  if (state.noteEscapes > 0) {
    state.noteEscapes = 0;
    state.redrawAll = true;
  }
  if (key == keys::Enter) AskForWholeScreen();
}

std::string KeyLineOf(const State& state) {
  if (state.layout.keyLine < 0 || state.notes == nullptr) return "";
  return KeyLineText(*state.notes, TextScreen::kColumns);
}

// The lines outside the screen: where a band stands, and the key line.
void DrawLinesBelow(const State& state, const std::string& keyLine) {
  const TerminalLayout& layout = state.layout;
  if (layout.positionLine >= 0) {
    std::string position = BandPositionText(layout, state.utf8);
    wattrset(stdscr, A_BOLD);
    wmove(stdscr, layout.positionLine, layout.left);
    wclrtoeol(stdscr);
    mvwaddstr(stdscr, layout.positionLine, layout.left, position.c_str());
  }
  if (layout.keyLine >= 0) {
    wattrset(stdscr, A_REVERSE);
    mvwaddnstr(stdscr, layout.keyLine, layout.left, keyLine.c_str(), TextScreen::kColumns);
  }
  wattrset(stdscr, A_NORMAL);
}

void DrawModel(const State& state) {
  const std::bitset<TextScreen::kRows> changed = state.screen.TakeChangedRows();
  const int lastRow = state.layout.firstRow + state.layout.rows - 1;
  for (int row = state.layout.firstRow; row <= lastRow; ++row) {
    // A row with no cell changed since the last update is on the terminal already.
    if (!state.redrawAll && !changed.test(static_cast<std::size_t>(row - 1))) continue;
    cchar_t line[TextScreen::kColumns];
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      const Cell& cell = state.screen.At(row, column);
      const CellGlyph& glyph = state.glyphs[cell.code];
      const CellStyle style = StyleOfColours(cell.foreground, cell.background, state.colours);
      const attr_t attributes = glyph.attributes | (style.bold ? A_BOLD : A_NORMAL) |
                                (style.blink ? A_BLINK : A_NORMAL) | (style.reverse ? A_REVERSE : A_NORMAL) |
                                (style.underline ? A_UNDERLINE : A_NORMAL) | (style.dim ? A_DIM : A_NORMAL);
      const wchar_t text[2] = {glyph.character, L'\0'};
      setcchar(&line[column - 1], text, attributes, static_cast<short>(style.pair), nullptr);
    }
    mvwadd_wchnstr(stdscr, state.layout.top + row - state.layout.firstRow, state.layout.left, line,
                   TextScreen::kColumns);
  }
}

// Bytes for the terminal go straight out, past curses' buffer.
void WriteToTerminal(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // a terminal that takes nothing more is gone; nothing else to do
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// ---- Output: the lines curses has been given, sent as changes to what the terminal shows.

std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
  // Padding ($<5>) is for terminals that need delays; it is no part of the bytes.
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

std::function<std::string(int)> WithNumber(const std::string& capability) {
  if (capability.empty()) return nullptr;
  return [capability](int number) { return std::string(tiparm(capability.c_str(), number)); };
}

// The terminal's sequence for `name`; where its description gives exactly the
// ECMA-48 form, that is formatted directly instead of through tiparm.
template <class Code>
Code Sequence(const char* name, std::string_view ecma48, const Code& direct) {
  const std::string capability = Capability(name);
  if (capability == ecma48) return direct;
  return WithNumber(capability);
}

TerminalCodes CodesOfTerminal(bool utf8) {
  const TerminalCodes ecma48 = Ecma48Codes();
  TerminalCodes codes;
  const std::string cup = Capability("cup");
  if (cup == "\033[%i%p1%d;%p2%dH") {
    codes.moveTo = ecma48.moveTo;
  } else {
    codes.moveTo = [cup](int line, int column) { return std::string(tiparm(cup.c_str(), line, column)); };
  }
  codes.moveToColumn = Sequence("hpa", "\033[%i%p1%dG", ecma48.moveToColumn);
  codes.moveLeftBy = Sequence("cub", "\033[%p1%dD", ecma48.moveLeftBy);
  codes.moveLeft = Capability("cub1");
  codes.foreground = Sequence("setaf", "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
                              ecma48.foreground);
  codes.background = Sequence("setab", "\033[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m",
                              ecma48.background);
  // Erasing blanks in the current background only where the terminal does so.
  if (tigetflag("bce") > 0) codes.eraseCharacters = Sequence("ech", "\033[%p1%dX", ecma48.eraseCharacters);
  if (utf8) {
    codes.appendCharacter = [](char32_t character, std::string& out) { AppendUtf8(out, character); };
  } else {
    codes.appendCharacter = [](char32_t character, std::string& out) {
      char bytes[MB_LEN_MAX];
      std::mbstate_t state{};
      const std::size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(character), &state);
      if (length == static_cast<std::size_t>(-1)) {
        out += '?';
      } else {
        out.append(bytes, length);
      }
    };
  }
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
  codes.lastCellScrolls = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
  return codes;
}

void PreparePairColours(State& state) {
  state.pairColours.assign(static_cast<std::size_t>(kSixteenColourPairs), {-1, -1});
  if (state.colours == ColourMode::Monochrome) return;
  for (int pair = 0; pair < kSixteenColourPairs && pair < COLOR_PAIRS; ++pair) {
    short foreground = -1;
    short background = -1;
    if (pair_content(static_cast<short>(pair), &foreground, &background) == OK) {
      state.pairColours[static_cast<std::size_t>(pair)] = {foreground, background};
    }
  }
}

TerminalCell CellOfCurses(const State& state, const cchar_t& drawn) {
  wchar_t text[CCHARW_MAX + 1] = {};
  attr_t attributes = A_NORMAL;
  short pair = 0;
  getcchar(&drawn, text, &attributes, &pair, nullptr);
  TerminalCell cell{.character = text[0] != L'\0' ? static_cast<char32_t>(text[0]) : U' '};
  if (pair >= 0 && static_cast<std::size_t>(pair) < state.pairColours.size()) {
    std::tie(cell.foreground, cell.background) = state.pairColours[static_cast<std::size_t>(pair)];
  }
  constexpr std::pair<attr_t, unsigned> kAttributes[] = {
      {A_BOLD, pen::Bold},           {A_BLINK, pen::Blink}, {A_REVERSE, pen::Reverse}, {A_STANDOUT, pen::Reverse},
      {A_UNDERLINE, pen::Underline}, {A_DIM, pen::Dim},     {A_ALTCHARSET, pen::AltCharset},
  };
  for (const auto& [curses, bit] : kAttributes) {
    if ((attributes & curses) != 0) cell.attributes |= bit;
  }
  return cell;
}

// Sends what curses has been given since the last update as one write: the
// changed cells only, or everything after clearing when `whole`.
void SendChanges(State& state, bool whole) {
  std::string& out = state.output;
  out.clear();
  if (whole || state.picture.lines != LINES || state.picture.columns != COLS) {
    ClearTerminal(state.codes, state.picture, LINES, COLS, out);
  }
  std::vector<cchar_t>& drawn = state.drawnLine;
  std::vector<TerminalCell>& cells = state.cellLine;
  drawn.resize(static_cast<std::size_t>(COLS) + 1);
  cells.resize(static_cast<std::size_t>(COLS));
  for (int line = 0; line < LINES; ++line) {
    if (!whole && is_linetouched(stdscr, line) != TRUE) continue;
    mvwin_wchnstr(stdscr, line, 0, drawn.data(), COLS);
    for (int column = 0; column < COLS; ++column) {
      cells[static_cast<std::size_t>(column)] = CellOfCurses(state, drawn[static_cast<std::size_t>(column)]);
    }
    WriteLine(state.codes, state.picture, line, cells, out);
  }
  untouchwin(stdscr);
  WriteToTerminal(out);
}

void Show(State& state) {
  if (!state.open || state.hungUp) return;
  UpdateLayout(state);
  const bool note = state.layout.view == View::Note;
  const bool changed = state.screen.WriteCount() != state.presentedWrites;
  const std::string keyLine = KeyLineOf(state);
  if (!state.redrawAll && (note || !changed) && keyLine == state.keyLineShown) return;
  if (state.redrawAll) werase(stdscr);
  if (note) {
    DrawSizeNote(state);
  } else {
    DrawModel(state);
    DrawLinesBelow(state, keyLine);
  }
  state.presentedWrites = state.screen.WriteCount();
  state.keyLineShown = keyLine;
  SendChanges(state, state.redrawAll);
  state.redrawAll = false;
}

[[noreturn]] void TerminalGone(State& state) {
  state.hungUp = true;
  throw KeyboardClosed(0, "the terminal is gone");
}

// End signals wait, blocked, outside key waits; let any pending one in now.
void TakeSignals(State& state) {
  const timespec now{};
  ppoll(nullptr, 0, &now, &state.waitMask);
  const int signal = gEndSignal;
  if (signal == 0) return;
  // kill -HUP leaves the terminal there, and it is given back as after any end signal.
  if (signal == SIGHUP) state.hungUp = !isatty(STDIN_FILENO);
  throw KeyboardClosed(signal, "ended by a signal");
}

// Waits up to `milliseconds` (-1: for ever) for input or a signal; true when input is there.
bool WaitForInput(State& state, int milliseconds) {
  pollfd input{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0};
  timespec limit{.tv_sec = milliseconds / 1000, .tv_nsec = (milliseconds % 1000) * 1000000L};
  const int ready = ppoll(&input, 1, milliseconds < 0 ? nullptr : &limit, &state.waitMask);
  if (ready < 0) {
    if (errno == EINTR) return false;
    TerminalGone(state);
  }
  if (ready == 0) return false;
  if ((input.revents & (POLLERR | POLLNVAL)) != 0) TerminalGone(state);
  if ((input.revents & POLLIN) == 0) TerminalGone(state);  // hung up with nothing left to read
  return true;
}

using Clock = std::chrono::steady_clock;

int MillisecondsUntil(Clock::time_point when) {
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count());
}

// Lays the screen out again when the terminal's size has changed.
void FollowSize(State& state) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
  if (size.ws_row == state.lines && size.ws_col == state.columns) return;
  state.lines = size.ws_row;
  state.columns = size.ws_col;
  resize_term(size.ws_row, size.ws_col);
  Layout(state);
}

void TakeDecodedKeys(State& state, const std::vector<Key>& keys) {
  for (const Key& key : keys) {
    // Keys typed while the screen cannot be shown are not acted on; the note takes its own.
    if (state.layout.view == View::Note) {
      ActOnNoteKey(state, key);
    } else {
      state.keys.push_back(key);
    }
  }
}

// Takes everything the terminal has sent in one read and decodes it whole.
void ReadTerminal(State& state) {
  char bytes[4096];
  const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
  if (got < 0) {
    if (errno == EINTR || errno == EAGAIN) return;
    TerminalGone(state);
  }
  if (got == 0) TerminalGone(state);  // end of input: the terminal hung up
  std::vector<Key> keys;
  DecodeTerminalBytes(state.decoder, std::string_view(bytes, static_cast<std::size_t>(got)), keys);
  state.lastInput = Clock::now();
  TakeDecodedKeys(state, keys);
}

// The next key within `milliseconds` (-1: for ever, 0: only one already typed).
std::optional<Key> NextKey(State& state, int milliseconds) {
  if (!state.open || state.hungUp) throw KeyboardClosed(gEndSignal, "the terminal is not open");
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
  bool lookedOnce = false;  // a timed wait looks at the terminal at least once, even with no time left
  for (;;) {
    // Keys already read are taken at once; signals and size are looked at
    // before the program waits again, and the wait lets signals in.
    if (!state.keys.empty()) {
      const Key key = state.keys.front();
      state.keys.pop_front();
      return key;
    }
    TakeSignals(state);
    FollowSize(state);
    Show(state);
    int wait = milliseconds < 0 ? -1 : MillisecondsUntil(deadline);
    if (!state.decoder.pending.empty() || state.decoder.pasting) {
      const int gap = state.decoder.pasting ? kPasteGapMilliseconds : kEscapeDelayMilliseconds;
      const int left = MillisecondsUntil(state.lastInput + std::chrono::milliseconds(gap));
      if (left <= 0) {
        std::vector<Key> keys;
        EndPendingKey(state.decoder, keys);
        TakeDecodedKeys(state, keys);
        continue;
      }
      wait = wait < 0 ? left : std::min(wait, left);
    }
    if (milliseconds >= 0 && wait <= 0) {
      if (lookedOnce) return std::nullopt;
      wait = 0;
    }
    lookedOnce = true;
    if (WaitForInput(state, wait)) ReadTerminal(state);
  }
}

}  // namespace

TerminalBackend::TerminalBackend(TextScreen& screen) : state_(std::make_unique<State>(screen)) {}

TerminalBackend::~TerminalBackend() {
  try {
    Close();
  } catch (...) {
    // A destructor gives back what it can and never throws.
  }
}

void TerminalBackend::Open() {
  State& state = *state_;
  if (state.open) return;
  std::setlocale(LC_ALL, "");
  const char* name = std::getenv("TERM");
  const std::string term = std::string("cannot use the terminal (TERM=") + (name ? name : "") + "): ";
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw std::runtime_error(term + "standard input and output must both be a terminal");
  }
  state.modesSaved = tcgetattr(STDIN_FILENO, &state.savedModes) == 0;
  state.terminal = newterm(nullptr, stdout, stdin);
  if (state.terminal == nullptr) throw std::runtime_error(term + "no description of it was found");
  set_term(state.terminal);
  if (tigetstr("cup") == nullptr) {
    endwin();
    delscreen(state.terminal);
    state.terminal = nullptr;
    throw std::runtime_error(term + "it cannot place the cursor");
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  leaveok(stdscr, TRUE);
  nodelay(stdscr, TRUE);  // the waiting is done with ppoll, where signals get through
  curs_set(0);
  // Keys are read and decoded here, not by curses: pasted text arrives marked.
  WriteToTerminal(kBracketedPasteOn);
  PrepareColours(state);
  PreparePairColours(state);
  state.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  PrepareGlyphs(state, state.utf8);
  // curses sends its set-up (alternate screen, keypad, no cursor) once; the
  // screen's cells go out through SendChanges from then on.
  wnoutrefresh(stdscr);
  doupdate();
  state.codes = CodesOfTerminal(state.utf8);
  state.picture = TerminalPicture{};

  gEndSignal = 0;
  gCrashModes = state.savedModes;
  gCrashRestores = state.modesSaved ? 1 : 0;
  InstallSignals(state);
  state.open = true;
  state.hungUp = false;
  state.decoder = KeyDecoder{.utf8 = state.utf8};
  state.keys.clear();
  state.lines = LINES;
  state.columns = COLS;
  state.noteEscapes = 0;
  state.keyLineShown.clear();
  Layout(state);
}

void TerminalBackend::Close() {
  State& state = *state_;
  if (!state.open) return;
  state.open = false;
  if (!state.hungUp) {
    // Plain colours, and the cursor where curses left it, before curses gives the terminal back.
    std::string reset;
    ResetPen(state.codes, state.picture, reset);
    WriteToTerminal(reset);
    endwin();
    delscreen(state.terminal);
    WriteToTerminal(kBracketedPasteOff);
  }
  state.terminal = nullptr;
  // Changes no output, so it is safe after a hangup too (where it simply fails).
  if (state.modesSaved) tcsetattr(STDIN_FILENO, TCSADRAIN, &state.savedModes);
  RestoreSignals(state);
}

void TerminalBackend::Present() { Show(*state_); }

void TerminalBackend::Follow(const ScreenNotes& notes) { state_->notes = &notes; }

Key TerminalBackend::WaitKey() { return *NextKey(*state_, -1); }

std::optional<Key> TerminalBackend::ReadKey() { return NextKey(*state_, 0); }

bool TerminalBackend::KeyWaitingWithin(int milliseconds) {
  State& state = *state_;
  if (state.keys.empty()) {
    // A key found is left waiting for the next WaitKey.
    if (const std::optional<Key> key = NextKey(state, milliseconds)) state.keys.push_front(*key);
  }
  return !state.keys.empty();
}

}  // namespace kest
