// The only file that talks to curses. Keys, colours and glyphs are decided by
// the pure functions beside it; this file does the terminal's plumbing.
#include "console/terminal_backend.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <utility>

#include "console/key_line.h"
#include "console/terminal_colours.h"
#include "console/terminal_glyphs.h"
#include "console/terminal_keys.h"
#include "console/terminal_layout.h"

namespace kest {
namespace {

constexpr TerminalKey kTerminalKeys[] = {
    {.code = KEY_UP, .name = "KEY_UP", .key = keys::Up},
    {.code = KEY_DOWN, .name = "KEY_DOWN", .key = keys::Down},
    {.code = KEY_LEFT, .name = "KEY_LEFT", .key = keys::Left},
    {.code = KEY_RIGHT, .name = "KEY_RIGHT", .key = keys::Right},
    {.code = KEY_IC, .name = "KEY_IC", .key = keys::Insert},
    {.code = KEY_DC, .name = "KEY_DC", .key = Key::Extended(83)},
    {.code = KEY_HOME, .name = "KEY_HOME", .key = Key::Extended(71)},
    {.code = KEY_END, .name = "KEY_END", .key = Key::Extended(79)},
    {.code = KEY_PPAGE, .name = "KEY_PPAGE", .key = Key::Extended(73)},
    {.code = KEY_NPAGE, .name = "KEY_NPAGE", .key = Key::Extended(81)},
    {.code = KEY_FIND, .name = "KEY_FIND", .key = Key::Extended(71)},      // Home on some terminals
    {.code = KEY_SELECT, .name = "KEY_SELECT", .key = Key::Extended(79)},  // End on some terminals
    {.code = KEY_A1, .name = "KEY_A1", .key = Key::Extended(71)},          // the keypad's Home
    {.code = KEY_A3, .name = "KEY_A3", .key = Key::Extended(73)},
    {.code = KEY_B2, .name = "KEY_B2", .key = Key::Extended(76)},
    {.code = KEY_C1, .name = "KEY_C1", .key = Key::Extended(79)},
    {.code = KEY_C3, .name = "KEY_C3", .key = Key::Extended(81)},
    {.code = KEY_BTAB, .name = "KEY_BTAB", .key = Key::Extended(15)},
    {.code = KEY_F(1), .name = "KEY_F(1)", .key = Key::Extended(59)},
    {.code = KEY_F(2), .name = "KEY_F(2)", .key = Key::Extended(60)},
    {.code = KEY_F(3), .name = "KEY_F(3)", .key = Key::Extended(61)},
    {.code = KEY_F(4), .name = "KEY_F(4)", .key = Key::Extended(62)},
    {.code = KEY_F(5), .name = "KEY_F(5)", .key = Key::Extended(63)},
    {.code = KEY_F(6), .name = "KEY_F(6)", .key = Key::Extended(64)},
    {.code = KEY_F(7), .name = "KEY_F(7)", .key = Key::Extended(65)},
    {.code = KEY_F(8), .name = "KEY_F(8)", .key = Key::Extended(66)},
    {.code = KEY_F(9), .name = "KEY_F(9)", .key = Key::Extended(67)},
    {.code = KEY_F(10), .name = "KEY_F(10)", .key = Key::Extended(68)},
    {.code = KEY_F(11), .name = "KEY_F(11)", .key = Key::Extended(133)},
    {.code = KEY_F(12), .name = "KEY_F(12)", .key = Key::Extended(134)},
    {.code = KEY_ENTER, .name = "KEY_ENTER", .key = keys::Enter},
    {.code = KEY_BACKSPACE, .name = "KEY_BACKSPACE", .key = keys::Backspace},
};

// Home and End sequences that terminals (and tmux) send although their
// descriptions name others; without these they would arrive as stray bytes.
struct ExtraKeySequence {
  const char* sequence;
  int code;
};
constexpr ExtraKeySequence kExtraKeySequences[] = {
    {.sequence = "\033[1~", .code = KEY_HOME},
    {.sequence = "\033[4~", .code = KEY_END},
    {.sequence = "\033[7~", .code = KEY_HOME},
    {.sequence = "\033[8~", .code = KEY_END},
    {.sequence = "\033[H", .code = KEY_HOME},
    {.sequence = "\033[F", .code = KEY_END},
    {.sequence = "\033OH", .code = KEY_HOME},
    {.sequence = "\033OF", .code = KEY_END},
    // Arrows in both cursor-key modes, for terminals that ignore the keypad switch.
    {.sequence = "\033[A", .code = KEY_UP},
    {.sequence = "\033[B", .code = KEY_DOWN},
    {.sequence = "\033[C", .code = KEY_RIGHT},
    {.sequence = "\033[D", .code = KEY_LEFT},
    {.sequence = "\033OA", .code = KEY_UP},
    {.sequence = "\033OB", .code = KEY_DOWN},
    {.sequence = "\033OC", .code = KEY_RIGHT},
    {.sequence = "\033OD", .code = KEY_LEFT},
};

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

// Reset colours, show the cursor, leave the alternate screen and keypad mode.
constexpr char kCrashReset[] = "\033[0m\033[?25h\033[?1049l\033[?1l\033>";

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

std::span<const TerminalKey> TerminalKeys() { return kTerminalKeys; }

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

  std::optional<Key> waiting;  // seen by KeyWaitingWithin, not yet taken
  int emptyReads = 0;          // readable input that gave no key, in a row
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
  const int lastRow = state.layout.firstRow + state.layout.rows - 1;
  for (int row = state.layout.firstRow; row <= lastRow; ++row) {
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
  state.redrawAll = false;
  wnoutrefresh(stdscr);
  doupdate();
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

enum class Input { None, Key, Other };

// Reads what is waiting without blocking: a key, or something else handled here.
Input ReadInput(State& state, Key& key) {
  wint_t character = 0;
  const int kind = wget_wch(stdscr, &character);
  if (kind == ERR) return Input::None;
  std::optional<Key> pc;
  if (kind == KEY_CODE_YES) {
    if (character == KEY_RESIZE) {
      Layout(state);
      return Input::Other;
    }
    pc = PcKeyOfFunctionKey(static_cast<int>(character));
  } else {
    pc = PcKeyOfCharacter(static_cast<char32_t>(character));
  }
  // Keys typed while the screen cannot be shown are not acted on; the note takes its own.
  if (pc && state.layout.view == View::Note) ActOnNoteKey(state, *pc);
  if (!pc || state.layout.view == View::Note) return Input::Other;
  key = *pc;
  return Input::Key;
}

// The next key within `milliseconds` (-1: for ever, 0: only one already typed).
std::optional<Key> NextKey(State& state, int milliseconds) {
  using Clock = std::chrono::steady_clock;
  if (!state.open || state.hungUp) throw KeyboardClosed(gEndSignal, "the terminal is not open");
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
  bool readable = false;
  for (;;) {
    TakeSignals(state);
    Show(state);
    Key key;
    const Input input = ReadInput(state, key);
    if (input != Input::None) {
      state.emptyReads = 0;
      if (input == Input::Key) return key;
      continue;
    }
    // Input that is always readable yet never gives anything is a closed
    // terminal; waiting on it again would spin.
    state.emptyReads = readable ? state.emptyReads + 1 : 0;
    if (state.emptyReads >= 3) TerminalGone(state);
    int wait = -1;
    if (milliseconds >= 0) {
      wait = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count());
      if (wait <= 0) return std::nullopt;
    }
    readable = WaitForInput(state, wait);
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
  set_escdelay(25);
  for (const ExtraKeySequence& extra : kExtraKeySequences) define_key(extra.sequence, extra.code);
  PrepareColours(state);
  state.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  PrepareGlyphs(state, state.utf8);

  gEndSignal = 0;
  gCrashModes = state.savedModes;
  gCrashRestores = state.modesSaved ? 1 : 0;
  InstallSignals(state);
  state.open = true;
  state.hungUp = false;
  state.waiting.reset();
  state.emptyReads = 0;
  state.noteEscapes = 0;
  state.keyLineShown.clear();
  Layout(state);
}

void TerminalBackend::Close() {
  State& state = *state_;
  if (!state.open) return;
  state.open = false;
  if (!state.hungUp) {
    endwin();
    delscreen(state.terminal);
  }
  state.terminal = nullptr;
  // Changes no output, so it is safe after a hangup too (where it simply fails).
  if (state.modesSaved) tcsetattr(STDIN_FILENO, TCSADRAIN, &state.savedModes);
  RestoreSignals(state);
}

void TerminalBackend::Present() { Show(*state_); }

void TerminalBackend::Follow(const ScreenNotes& notes) { state_->notes = &notes; }

Key TerminalBackend::WaitKey() {
  State& state = *state_;
  if (state.waiting) return *std::exchange(state.waiting, std::nullopt);
  return *NextKey(state, -1);
}

std::optional<Key> TerminalBackend::ReadKey() {
  State& state = *state_;
  if (state.waiting) return std::exchange(state.waiting, std::nullopt);
  return NextKey(state, 0);
}

bool TerminalBackend::KeyWaitingWithin(int milliseconds) {
  State& state = *state_;
  if (!state.waiting) state.waiting = NextKey(state, milliseconds);
  return state.waiting.has_value();
}

}  // namespace kest
