// The terminal backend on POSIX systems: the terminal's modes, its size, the
// bytes read and written. What the terminal shows is decided by the frame
// (terminal_frame.h) and the writer (terminal_output.h); the sequences come
// from the terminal's description (terminfo.h), and the signals are in
// signals_posix.h.
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "console/signals_posix.h"
#include "console/terminal_colours.h"
#include "console/terminal_platform.h"
#include "console/terminal_glyphs.h"
#include "console/terminal_output.h"
#include "console/terminfo.h"
#include "text/cp437.h"

namespace kest {
namespace {

// How long the rest of an escape sequence may take after its last byte before
// what came is taken as it stands (a lone Escape is then the Escape key).
constexpr int kEscapeDelayMilliseconds = 25;
// A paste whose end mark has not come this long after its last byte is dropped,
// so a terminal that loses the mark cannot swallow every later key.
constexpr int kPasteGapMilliseconds = 2000;

using Clock = std::chrono::steady_clock;

// Bytes for the terminal go straight out.
void WriteToTerminal(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // a terminal that takes nothing more is gone; nothing else to do
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Raw keys: no line editing, echo, signals from keys, flow control or
// newline translation; one byte is enough for a read.
termios RawModes(termios modes) {
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
  modes.c_lflag |= NOFLSH;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR);
  modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

// The pen of each line style outside the screen, in the terminal's own colours.
TerminalCell PenOfLine(LineStyle style) {
  switch (style) {
    case LineStyle::Note:
      return {};
    case LineStyle::Position:
      return {.attributes = pen::Bold};
    case LineStyle::Keys:
      return {.attributes = pen::Reverse};
  }
  return {};
}

struct PosixTerminal final : TerminalBackend::Platform {
  explicit PosixTerminal(TextScreen& shown) : Platform(shown) {}

  void Open() override;
  void Close() override;
  bool Usable() const override { return open && !hungUp; }
  int EndSignalNow() const override;

  std::optional<TerminalSize> NewSize() override;
  void BeginUpdate(bool whole) override;
  void DrawRows(const TextScreen& shown, int firstRow, int lastRow, int line, int column) override;
  void DrawText(int line, int column, std::string_view text, int width, LineStyle style) override;
  void EndUpdate() override;
  void WaitForKeys(int milliseconds, std::vector<Key>& keys) override;
  void TakeEndSignal() override;
  void AskForWholeScreen() override;
  void SetTitle(std::string_view title) override;

  [[noreturn]] void TerminalGone();
  void DropUnreadInput();
  bool WaitForInput(int milliseconds);
  void ReadTerminal(std::vector<Key>& keys);
  void PrepareCells();

  bool open = false;
  bool hungUp = false;  // after a hangup nothing may be written to the terminal
  bool utf8 = false;
  ColourMode colours = ColourMode::Monochrome;

  TitleCodes titleCodes;  // none where the terminal takes no title: then nothing of it is sent
  termios savedModes{};
  bool modesSaved = false;
  SavedSignals signals;

  TerminalSize size;
  bool sizeKnown = false;  // asked at the start and after each resize signal only

  TerminalCodes codes;                       // the terminal's control sequences
  TerminalPicture picture;                   // what the terminal shows
  std::array<TerminalCell, 256> glyphs{};    // the character (and line-drawing set) of each code
  std::array<TerminalCell, 32 * 8> pens{};   // the colours and attributes of each foreground and background
  std::array<TerminalCell, TextScreen::kColumns> row{};
  std::vector<TerminalCell> textCells;       // kept from one update to the next: no allocation per key
  std::string output;
  bool holdingFrame = false;  // this update goes out in the synchronized update

  KeyDecoder decoder;
  Clock::time_point lastInput{};
};

void PosixTerminal::PrepareCells() {
  const std::array<char, 128> lineDrawing = utf8 ? std::array<char, 128>{} : LineDrawingSet();
  for (int code = 0; code < 256; ++code) {
    const Glyph glyph = GlyphOf(static_cast<std::uint8_t>(code), utf8);
    TerminalCell& cell = glyphs[static_cast<std::size_t>(code)];
    const char letter = glyph.lineDrawing && glyph.character < 128 ? lineDrawing[glyph.character] : '\0';
    if (letter != '\0') {
      cell = {.character = static_cast<unsigned char>(letter), .attributes = pen::AltCharset};
    } else if (!glyph.lineDrawing && wcwidth(static_cast<wchar_t>(glyph.character)) == 1) {
      cell = {.character = glyph.character};
    } else {
      // The terminal has neither the character nor its line-drawing piece.
      cell = {.character = static_cast<unsigned char>(AsciiOf(static_cast<std::uint8_t>(code)))};
    }
  }
  for (int foreground = 0; foreground < 32; ++foreground) {
    for (int background = 0; background < 8; ++background) {
      const CellStyle style = StyleOfColours(foreground, background, colours);
      TerminalCell& cell = pens[static_cast<std::size_t>(foreground * 8 + background)];
      cell = {.foreground = static_cast<short>(style.foreground), .background = static_cast<short>(style.background)};
      cell.attributes = (style.bold ? pen::Bold : 0u) | (style.blink ? pen::Blink : 0u) |
                        (style.reverse ? pen::Reverse : 0u) | (style.underline ? pen::Underline : 0u) |
                        (style.dim ? pen::Dim : 0u);
    }
  }
}

std::optional<TerminalSize> PosixTerminal::NewSize() {
  if (sizeKnown && !TakeResize()) return std::nullopt;
  sizeKnown = true;
  winsize asked{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &asked) == 0 && asked.ws_row != 0 && asked.ws_col != 0) {
    size = {.lines = asked.ws_row, .columns = asked.ws_col};
  }
  return size;
}

void PosixTerminal::BeginUpdate(bool whole) {
  holdingFrame = decoder.synchronizedUpdate;
  BeginFrame(holdingFrame, output);
  if (whole || picture.lines != size.lines || picture.columns != size.columns) {
    ClearTerminal(codes, picture, size.lines, size.columns, output);
  }
}

void PosixTerminal::DrawRows(const TextScreen& shown, int firstRow, int lastRow, int line, int column) {
  for (int at = firstRow; at <= lastRow; ++at) {
    for (int c = 1; c <= TextScreen::kColumns; ++c) {
      const Cell& cell = shown.At(at, c);
      const TerminalCell& glyph = glyphs[cell.code];
      TerminalCell& drawn = row[static_cast<std::size_t>(c - 1)];
      drawn = pens[static_cast<std::size_t>((cell.foreground & 31) * 8 + (cell.background & 7))];
      drawn.character = glyph.character;
      drawn.attributes |= glyph.attributes;
    }
    WriteLine(codes, picture, line + at - firstRow, column, row, output);
  }
}

void PosixTerminal::DrawText(int line, int column, std::string_view text, int width, LineStyle style) {
  const TerminalCell pen = PenOfLine(style);
  textCells.clear();
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<char32_t> character = NextUtf8Character(text, at);
    TerminalCell cell = pen;
    cell.character = character && (utf8 || *character < 0x80) ? *character : U'?';
    textCells.push_back(cell);
  }
  while (std::ssize(textCells) < width) textCells.push_back(TerminalCell{});
  WriteLine(codes, picture, line, column, textCells, output);
}

void PosixTerminal::SetTitle(std::string_view title) { WriteToTerminal(TitleSequence(titleCodes, title)); }

void PosixTerminal::EndUpdate() { WriteToTerminal(EndFrame(holdingFrame, output)); }

[[noreturn]] void PosixTerminal::TerminalGone() {
  hungUp = true;
  throw KeyboardClosed(0, "the terminal is gone");
}

int PosixTerminal::EndSignalNow() const { return EndSignal(); }

// Reads and drops what the terminal has sent and the program has not read: keys typed
// ahead, a mouse report, the rest of a paste. Left in the input they would reach the
// shell as text. Input still coming is waited for a moment, then given up.
void PosixTerminal::DropUnreadInput() {
  constexpr int kQuietMilliseconds = 30;  // longer than a terminal takes between the bytes of one report
  constexpr int kMostReads = 64;          // a terminal that never stops sending cannot hold the exit
  char bytes[4096];
  for (int reads = 0; reads < kMostReads; ++reads) {
    pollfd input{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0};
    if (poll(&input, 1, kQuietMilliseconds) <= 0 || (input.revents & POLLIN) == 0) return;
    if (read(STDIN_FILENO, bytes, sizeof bytes) <= 0) return;
  }
}

void PosixTerminal::TakeEndSignal() {
  const int signal = EndSignal();
  if (signal == 0) return;
  // kill -HUP leaves the terminal there, and it is given back as after any end signal.
  if (signal == SIGHUP) hungUp = !isatty(STDIN_FILENO);
  throw KeyboardClosed(signal, "ended by a signal");
}

// Asks the terminal to make itself 80 x 50 (the xterm window sequence; others ignore it).
void PosixTerminal::AskForWholeScreen() {
  const std::string ask = "\033[8;" + std::to_string(TextScreen::kRows) + ";" + std::to_string(TextScreen::kColumns) + "t";
  WriteToTerminal(ask);  // a terminal that cannot take it stays as it is; the note still says what to do
}

// Waits up to `milliseconds` (-1: for ever) for input or a signal; true when input is there.
bool PosixTerminal::WaitForInput(int milliseconds) {
  pollfd input{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0};
  timespec limit{.tv_sec = milliseconds / 1000, .tv_nsec = (milliseconds % 1000) * 1000000L};
  const int ready = ppoll(&input, 1, milliseconds < 0 ? nullptr : &limit, &signals.waitMask);
  if (ready < 0) {
    if (errno == EINTR) return false;
    TerminalGone();
  }
  if (ready == 0) return false;
  if ((input.revents & (POLLERR | POLLNVAL)) != 0) TerminalGone();
  if ((input.revents & POLLIN) == 0) TerminalGone();  // hung up with nothing left to read
  return true;
}

// Takes everything the terminal has sent in one read and decodes it whole.
void PosixTerminal::ReadTerminal(std::vector<Key>& keys) {
  char bytes[4096];
  const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
  if (got < 0) {
    if (errno == EINTR || errno == EAGAIN) return;
    TerminalGone();
  }
  if (got == 0) TerminalGone();  // end of input: the terminal hung up
  DecodeTerminalBytes(decoder, std::string_view(bytes, static_cast<std::size_t>(got)), keys);
  lastInput = Clock::now();
}

void PosixTerminal::WaitForKeys(int milliseconds, std::vector<Key>& keys) {
  int wait = milliseconds;
  if (!decoder.pending.empty() || decoder.pasting) {
    // The rest of a sequence (or of a paste) is waited for only so long.
    const int gap = decoder.pasting ? kPasteGapMilliseconds : kEscapeDelayMilliseconds;
    const int left = MillisecondsUntil(lastInput + std::chrono::milliseconds(gap));
    if (left <= 0) {
      EndPendingKey(decoder, keys);
      return;
    }
    wait = wait < 0 ? left : std::min(wait, left);
  }
  if (WaitForInput(wait)) ReadTerminal(keys);
}

void PosixTerminal::Open() {
  if (open) return;
  // Only the character set is the locale's: messages and times stay as the program writes them.
  std::setlocale(LC_CTYPE, "");
  const char* name = std::getenv("TERM");
  const std::string term = std::string("cannot use the terminal (TERM=") + (name ? name : "") + "): ";
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw std::runtime_error(term + "standard input and output must both be a terminal");
  }
  if (!LoadTerminalDescription()) throw std::runtime_error(term + "no description of it was found");
  if (!CanPlaceCursor()) throw std::runtime_error(term + "it cannot place the cursor");
  modesSaved = tcgetattr(STDIN_FILENO, &savedModes) == 0;
  if (modesSaved) {
    const termios raw = RawModes(savedModes);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
  }

  const char* noColour = std::getenv("NO_COLOR");
  const bool colourless = noColour != nullptr && noColour[0] != '\0';
  const TerminalColours described = ColoursOfTerminal();
  colours = ColourModeFor(described.hasColours, described.colours, described.pairs, colourless);
  utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  codes = CodesOfTerminal(utf8);
  PrepareCells();
  picture = TerminalPicture{};
  output.reserve(1 << 16);

  CatchSignals(signals, modesSaved ? &savedModes : nullptr);
  // The title the terminal had is kept by the terminal, to be put back on every way out.
  titleCodes = TitleCodesOfTerminal();
  SetCrashTitleRestore(static_cast<bool>(titleCodes));
  open = true;
  hungUp = false;
  decoder = KeyDecoder{.utf8 = utf8};
  sizeKnown = false;
  NewSize();
  sizeKnown = false;  // the frame takes it again as it starts
  // Keys are read and decoded here: pasted text arrives marked, the mouse as reports.
  // The question about the synchronized update is answered whenever the terminal
  // likes, or never; frames are held back from the first one after a yes. It goes
  // before the first frame clears the screen, which wipes it from a terminal that
  // shows such a question as text.
  WriteToTerminal(TakeOverSequence(size.lines) + std::string(kBracketedPasteOn) + std::string(kMouseReportsOn) +
                  std::string(kAskSynchronizedUpdate) + (titleCodes ? std::string(kPushTitle) : ""));
  frame.Start(utf8);
}

void PosixTerminal::Close() {
  if (!open) return;
  open = false;
  if (!hungUp) {
    // Plain colours and the cursor home, then the terminal given back as it was.
    std::string bytes;
    ResetPen(codes, picture, bytes);
    bytes += GiveBackSequence(size.lines, colours != ColourMode::Monochrome);
    bytes += kBracketedPasteOff;
    bytes += kMouseReportsOff;
    if (titleCodes) bytes += kPopTitle;
    WriteToTerminal(bytes);
    DropUnreadInput();
  }
  // Changes no output, so it is safe after a hangup too (where it simply fails); what came
  // in meanwhile is dropped with the modes, never echoed or left for the shell.
  if (modesSaved) tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedModes);
  ReleaseSignals(signals);
}

}  // namespace

std::unique_ptr<TerminalBackend::Platform> MakeTerminalPlatform(TextScreen& screen) {
  return std::make_unique<PosixTerminal>(screen);
}

}  // namespace kest
