#include "console/key_decoder.h"

#include <cstdint>
#include <iterator>

#include "text/cp437.h"

namespace kest {
namespace {

constexpr char kEsc = '\033';

/// One escape sequence of the terminal and the PC key it stands for.
struct SequenceKey {
  std::string_view introducer;  // "[" CSI, "O" SS3, "[[" the Linux console's function keys
  int number;                   // the first parameter of a CSI ... ~ key, 0 for the others
  char final;                   // the final byte
  Key key;
  bool shiftMoves;  // with Shift it still moves as the plain key; other modified forms are ignored
};

constexpr SequenceKey kSequenceKeys[] = {
    {.introducer = "[", .final = 'A', .key = keys::Up, .shiftMoves = true},
    {.introducer = "[", .final = 'B', .key = keys::Down, .shiftMoves = true},
    {.introducer = "[", .final = 'C', .key = keys::Right, .shiftMoves = true},
    {.introducer = "[", .final = 'D', .key = keys::Left, .shiftMoves = true},
    {.introducer = "[", .final = 'H', .key = keys::Home, .shiftMoves = true},
    {.introducer = "[", .final = 'F', .key = keys::End, .shiftMoves = true},
    {.introducer = "[", .final = 'E', .key = keys::KeypadFive},
    {.introducer = "[", .final = 'G', .key = keys::KeypadFive},  // the keypad's 5 on the Linux console
    {.introducer = "[", .final = 'Z', .key = keys::ShiftTab},
    {.introducer = "[", .number = 4, .final = 'h', .key = keys::Insert},  // st's Insert, read as a plain key
    {.introducer = "[", .final = 'P', .key = keys::F1},  // F1 to F4 in their modified form
    {.introducer = "[", .final = 'Q', .key = keys::F2},
    {.introducer = "[", .final = 'R', .key = keys::F3},
    {.introducer = "[", .final = 'S', .key = keys::F4},
    // Shift+arrows on terminals that send a lower-case final for them.
    {.introducer = "[", .final = 'a', .key = keys::Up},
    {.introducer = "[", .final = 'b', .key = keys::Down},
    {.introducer = "[", .final = 'c', .key = keys::Right},
    {.introducer = "[", .final = 'd', .key = keys::Left},
    {.introducer = "[", .number = 1, .final = '~', .key = keys::Home, .shiftMoves = true},
    {.introducer = "[", .number = 2, .final = '~', .key = keys::Insert},
    {.introducer = "[", .number = 3, .final = '~', .key = keys::Delete},
    {.introducer = "[", .number = 4, .final = '~', .key = keys::End, .shiftMoves = true},
    {.introducer = "[", .number = 5, .final = '~', .key = keys::PageUp, .shiftMoves = true},
    {.introducer = "[", .number = 6, .final = '~', .key = keys::PageDown, .shiftMoves = true},
    {.introducer = "[", .number = 7, .final = '~', .key = keys::Home, .shiftMoves = true},
    {.introducer = "[", .number = 8, .final = '~', .key = keys::End, .shiftMoves = true},
    {.introducer = "[", .number = 11, .final = '~', .key = keys::F1},
    {.introducer = "[", .number = 12, .final = '~', .key = keys::F2},
    {.introducer = "[", .number = 13, .final = '~', .key = keys::F3},
    {.introducer = "[", .number = 14, .final = '~', .key = keys::F4},
    {.introducer = "[", .number = 15, .final = '~', .key = keys::F5},
    {.introducer = "[", .number = 17, .final = '~', .key = keys::F6},
    {.introducer = "[", .number = 18, .final = '~', .key = keys::F7},
    {.introducer = "[", .number = 19, .final = '~', .key = keys::F8},
    {.introducer = "[", .number = 20, .final = '~', .key = keys::F9},
    {.introducer = "[", .number = 21, .final = '~', .key = keys::F10},
    {.introducer = "[", .number = 23, .final = '~', .key = keys::F11},
    {.introducer = "[", .number = 24, .final = '~', .key = keys::F12},
    {.introducer = "O", .final = 'A', .key = keys::Up, .shiftMoves = true},
    {.introducer = "O", .final = 'B', .key = keys::Down, .shiftMoves = true},
    {.introducer = "O", .final = 'C', .key = keys::Right, .shiftMoves = true},
    {.introducer = "O", .final = 'D', .key = keys::Left, .shiftMoves = true},
    {.introducer = "O", .final = 'H', .key = keys::Home, .shiftMoves = true},
    {.introducer = "O", .final = 'F', .key = keys::End, .shiftMoves = true},
    {.introducer = "O", .final = 'E', .key = keys::KeypadFive},
    {.introducer = "O", .final = 'P', .key = keys::F1},
    {.introducer = "O", .final = 'Q', .key = keys::F2},
    {.introducer = "O", .final = 'R', .key = keys::F3},
    {.introducer = "O", .final = 'S', .key = keys::F4},
    // The keypad in application mode: Enter, the operators and the digits.
    {.introducer = "O", .final = 'M', .key = keys::Enter},
    {.introducer = "O", .final = 'X', .key = Key::Ordinary('=')},
    {.introducer = "O", .final = 'j', .key = Key::Ordinary('*')},
    {.introducer = "O", .final = 'k', .key = Key::Ordinary('+')},
    {.introducer = "O", .final = 'l', .key = Key::Ordinary(',')},
    {.introducer = "O", .final = 'm', .key = Key::Ordinary('-')},
    {.introducer = "O", .final = 'n', .key = Key::Ordinary('.')},
    {.introducer = "O", .final = 'o', .key = Key::Ordinary('/')},
    {.introducer = "O", .final = 'p', .key = Key::Ordinary('0')},
    {.introducer = "O", .final = 'q', .key = Key::Ordinary('1')},
    {.introducer = "O", .final = 'r', .key = Key::Ordinary('2')},
    {.introducer = "O", .final = 's', .key = Key::Ordinary('3')},
    {.introducer = "O", .final = 't', .key = Key::Ordinary('4')},
    {.introducer = "O", .final = 'u', .key = Key::Ordinary('5')},
    {.introducer = "O", .final = 'v', .key = Key::Ordinary('6')},
    {.introducer = "O", .final = 'w', .key = Key::Ordinary('7')},
    {.introducer = "O", .final = 'x', .key = Key::Ordinary('8')},
    {.introducer = "O", .final = 'y', .key = Key::Ordinary('9')},
    {.introducer = "[[", .final = 'A', .key = keys::F1},
    {.introducer = "[[", .final = 'B', .key = keys::F2},
    {.introducer = "[[", .final = 'C', .key = keys::F3},
    {.introducer = "[[", .final = 'D', .key = keys::F4},
    {.introducer = "[[", .final = 'E', .key = keys::F5},
};

constexpr std::string_view kPasteStart = "\033[200~";
constexpr std::string_view kPasteEnd = "\033[201~";

/// What one key's worth of bytes turned out to be.
struct Piece {
  bool complete = true;     // false: the bytes so far begin a key, more must come
  std::size_t length = 0;   // bytes taken
  std::optional<Key> key;   // nothing: an ignored key
  bool pasteStart = false;  // the start of a bracketed paste
  bool pasteEnd = false;
  std::optional<bool> synchronizedUpdate;  // the terminal's answer about the synchronized update
  bool leftPressed = false;   // `key` is the left button's press: it clicks only once released
  bool leftReleased = false;  // `key` is a release: the click of a press before it
};

constexpr Piece kNeedMore{.complete = false};

Piece Ignored(std::size_t length) { return Piece{.length = length}; }

std::uint8_t ByteAt(std::string_view bytes, std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); }

bool IsParameter(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool IsIntermediate(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
bool IsFinal(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// The byte length of the UTF-8 character a lead byte starts, 0 for a byte no character starts with.
std::size_t Utf8Length(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The character at `at`: complete with its key (nothing when code page 437 lacks
// it or the bytes are no character, then only the first byte is taken), or unfinished.
Piece ParseCharacter(const KeyDecoder& decoder, std::string_view bytes, std::size_t at) {
  const std::uint8_t lead = ByteAt(bytes, at);
  if (lead < 0x80) return Piece{.length = 1, .key = PcKeyOfCharacter(lead)};
  if (!decoder.utf8) return Piece{.length = 1, .key = Key::Ordinary(lead)};
  const std::size_t length = Utf8Length(lead);
  if (length == 0) return Ignored(1);
  for (std::size_t k = 1; k < length; ++k) {
    if (at + k >= bytes.size()) return kNeedMore;
    if ((ByteAt(bytes, at + k) & 0xC0) != 0x80) return Ignored(1);
  }
  std::size_t next = at;
  const std::optional<char32_t> character = NextUtf8Character(bytes, next);
  if (!character) return Ignored(1);
  return Piece{.length = next - at, .key = PcKeyOfCharacter(*character)};
}

// Splits "a;b" into at most two numbers, an empty one being `fallback`; false
// for anything else (private markers, sub-parameters, more numbers).
bool ParseNumbers(std::string_view parameters, int& first, int& second, int fallback) {
  first = second = fallback;
  int* target = &first;
  bool any = false;
  for (char c : parameters) {
    if (c == ';') {
      if (target == &second) return false;
      if (!any) first = fallback;
      target = &second;
      any = false;
      continue;
    }
    if (c < '0' || c > '9') return false;
    if (!any) *target = 0;
    any = true;
    if (*target > 9999) return false;
    *target = *target * 10 + (c - '0');
  }
  return true;
}

// The key of a complete sequence, or nothing. `modifier` is xterm's: 1 none, 2 Shift, more with Alt or Ctrl.
std::optional<Key> LookUp(std::string_view introducer, int number, char final, int modifier) {
  for (const SequenceKey& row : kSequenceKeys) {
    if (row.introducer != introducer || row.final != final || row.number != number) continue;
    if (modifier == 1 || (modifier == 2 && row.shiftMoves)) return row.key;
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<Key> CsiKey(std::string_view parameters, std::string_view intermediates, char final) {
  if (!intermediates.empty() && !(intermediates == "$" && final == '$')) return std::nullopt;
  int number = 0;
  int modifier = 1;
  if (!ParseNumbers(parameters, number, modifier, 1)) return std::nullopt;
  if (final == '$') return LookUp("[", number, '~', 2);  // Shift on terminals that end the key with '$'
  if (final == '~' || final == 'h') return LookUp("[", number, final, modifier);
  // A key named by its final byte has no first parameter, or 1 when a modifier follows.
  if (number != 1) return std::nullopt;
  return LookUp("[", 0, final, modifier);
}

// The piece of a mouse report: button code `button` (xterm's: the low two bits
// the button, 3 a release in the oldest form, 4 Shift, 8 Alt, 16 Ctrl, 32 motion,
// 64 the wheel) at `column` and `line`, `release` when the SGR form says so. The
// left button clicks where it is released, as buttons do, so a program that ends
// on a click has read all of it; the wheel's two notches are events at once. Motion
// and the other buttons give none. Modifiers change nothing: the terminal keeps
// Shift for its own selection.
Piece MouseReport(std::size_t length, int button, int column, int line, bool release) {
  Piece piece{.length = length};
  if (column < 1 || line < 1 || column > INT16_MAX || line > INT16_MAX) return piece;
  const int plain = button & ~(4 | 8 | 16);
  if ((plain == 0 && release) || (plain == 3 && !release)) {
    piece.key = Key::Mouse(MouseAction::Click, line, column);
    piece.leftReleased = true;
  } else if (plain == 0) {
    piece.key = Key::Mouse(MouseAction::Click, line, column);
    piece.leftPressed = true;
  } else if (plain == 64 && !release) {
    piece.key = Key::Mouse(MouseAction::WheelUp, line, column);
  } else if (plain == 65 && !release) {
    piece.key = Key::Mouse(MouseAction::WheelDown, line, column);
  }
  return piece;
}

// A mouse report in the SGR form, "b;x;y" after its "<"; `release`: it ended with "m".
Piece SgrMouseReport(std::size_t length, std::string_view numbers, bool release) {
  int values[3] = {};
  std::size_t count = 0;
  bool digit = false;
  for (char c : numbers) {
    if (c == ';') {
      if (!digit || ++count == std::size(values)) return Ignored(length);
      digit = false;
    } else if (c >= '0' && c <= '9' && values[count] <= 99999) {
      values[count] = values[count] * 10 + (c - '0');
      digit = true;
    } else {
      return Ignored(length);
    }
  }
  if (!digit || count != 2) return Ignored(length);
  return MouseReport(length, values[0], values[1], values[2], release);
}

// CSI: parameter bytes, intermediate bytes, a final byte.
Piece ParseCsi(std::string_view bytes, std::size_t start) {
  std::size_t at = start + 2;
  const std::size_t parametersAt = at;
  while (at < bytes.size() && IsParameter(ByteAt(bytes, at))) ++at;
  const std::string_view parameters = bytes.substr(parametersAt, at - parametersAt);
  const std::size_t intermediatesAt = at;
  // Terminals that mark Shift with a '$' in place of the final byte: '$' ends a
  // key of plain numbers there, where a sequence would wait on for its final byte.
  const bool plainNumbers = parameters.find_first_not_of("0123456789") == std::string_view::npos;
  if (at < bytes.size() && bytes[at] == '$' && plainNumbers && !parameters.empty()) {
    return Piece{.length = at + 1 - start, .key = CsiKey(parameters, "$", '$')};
  }
  while (at < bytes.size() && IsIntermediate(ByteAt(bytes, at))) ++at;
  if (at >= bytes.size()) return kNeedMore;
  const std::uint8_t final = ByteAt(bytes, at);
  // A byte outside the grammar ends the broken sequence; it is read on its own.
  if (!IsFinal(final)) return Ignored(at - start);
  const std::string_view intermediates = bytes.substr(intermediatesAt, at - intermediatesAt);
  std::size_t length = at + 1 - start;
  if (parameters.empty() && intermediates.empty()) {
    if (final == '[') {  // the Linux console's F1 to F5: one more byte
      if (at + 1 >= bytes.size()) return kNeedMore;
      return Piece{.length = length + 1, .key = LookUp("[[", 0, bytes[at + 1], 1)};
    }
    if (final == 'M') {  // a mouse report in the oldest form: three raw bytes follow
      if (at + 3 >= bytes.size()) return kNeedMore;
      const auto number = [&](std::size_t k) { return static_cast<int>(ByteAt(bytes, at + k)) - 32; };
      return MouseReport(length + 3, number(1), number(2), number(3), false);
    }
  }
  if (parameters.starts_with("?2026;") && intermediates == "$" && final == 'y') {
    // Mode 2026 is there when it is set (1) or reset (2); 0 is a terminal that
    // does not know it, 3 and 4 one where it cannot be switched.
    const std::string_view state = parameters.substr(6);
    return Piece{.length = length, .synchronizedUpdate = state == "1" || state == "2"};
  }
  if (parameters.starts_with('<') && intermediates.empty() && (final == 'M' || final == 'm')) {
    return SgrMouseReport(length, parameters.substr(1), final == 'm');
  }
  if (bytes.substr(start, length) == kPasteStart) return Piece{.length = length, .pasteStart = true};
  return Piece{.length = length, .key = CsiKey(parameters, intermediates, static_cast<char>(final))};
}

// SS3 and one byte; parameters before it (an old form of modified keys) are read too.
Piece ParseSs3(std::string_view bytes, std::size_t start) {
  std::size_t at = start + 2;
  const std::size_t parametersAt = at;
  while (at < bytes.size() && IsParameter(ByteAt(bytes, at))) ++at;
  if (at >= bytes.size()) return kNeedMore;
  const std::uint8_t final = ByteAt(bytes, at);
  if (!IsFinal(final)) return Ignored(at - start);
  const std::string_view parameters = bytes.substr(parametersAt, at - parametersAt);
  int first = 1;
  int second = 1;
  if (!ParseNumbers(parameters, first, second, 1)) return Ignored(at + 1 - start);
  const int modifier = parameters.find(';') != std::string_view::npos ? second : first;
  return Piece{.length = at + 1 - start, .key = LookUp("O", 0, static_cast<char>(final), modifier)};
}

// OSC, DCS, APC, PM and SOS: a string up to ST (ESC \) or BEL.
Piece ParseControlString(std::string_view bytes, std::size_t start) {
  for (std::size_t at = start + 2; at < bytes.size(); ++at) {
    if (bytes[at] == '\a') return Ignored(at + 1 - start);
    if (bytes[at] != kEsc) continue;
    if (at + 1 >= bytes.size()) return kNeedMore;
    // Any other escape cuts the string short and is read on its own.
    return Ignored(bytes[at + 1] == '\\' ? at + 2 - start : at - start);
  }
  return kNeedMore;
}

Piece ParseEscape(const KeyDecoder& decoder, std::string_view bytes, std::size_t start);

// Escape and, in the same burst, a whole key's sequence: Alt with that key, as
// some terminals send it, ignored whole like every Alt key. Escape and anything
// else (another Escape, a character, a paste, a mouse report, the terminal's
// answer about the synchronized update) is the Escape key, then what follows,
// so no key of a burst is lost.
Piece ParseEscapeThenEscape(const KeyDecoder& decoder, std::string_view bytes, std::size_t start) {
  if (start + 2 >= bytes.size()) return kNeedMore;
  const char introducer = bytes[start + 2];
  if (introducer != '[' && introducer != 'O') return Piece{.length = 1, .key = keys::Escape};
  const Piece sequence = ParseEscape(decoder, bytes, start + 1);
  if (!sequence.complete) return kNeedMore;
  if (sequence.pasteStart || sequence.synchronizedUpdate || (sequence.key && sequence.key->IsMouse())) {
    return Piece{.length = 1, .key = keys::Escape};
  }
  return Ignored(1 + sequence.length);
}

Piece ParseEscape(const KeyDecoder& decoder, std::string_view bytes, std::size_t start) {
  if (start + 1 >= bytes.size()) return kNeedMore;
  const char introducer = bytes[start + 1];
  switch (introducer) {
    case '[':
      return ParseCsi(bytes, start);
    case 'O':
      return ParseSs3(bytes, start);
    case ']':
    case 'P':
    case '_':
    case '^':
    case 'X':
      return ParseControlString(bytes, start);
    case kEsc:
      return ParseEscapeThenEscape(decoder, bytes, start);
    default:
      break;
  }
  // Alt with a key: ESC and the key's character, ignored whole. A keyboard
  // sends Alt with a blank or punctuation far more often than any other
  // two-part escape, so ESC and one character end here.
  const Piece character = ParseCharacter(decoder, bytes, start + 1);
  if (!character.complete) return kNeedMore;
  return Ignored(1 + character.length);
}

// Inside a bracketed paste: characters until the end mark, none of them a command.
Piece ParsePasted(const KeyDecoder& decoder, std::string_view bytes, std::size_t start) {
  if (bytes[start] == kEsc) {
    const std::string_view rest = bytes.substr(start, kPasteEnd.size());
    if (rest == kPasteEnd) return Piece{.length = kPasteEnd.size(), .pasteEnd = true};
    if (kPasteEnd.starts_with(rest)) return kNeedMore;
    return Ignored(1);
  }
  Piece piece = ParseCharacter(decoder, bytes, start);
  if (piece.key) piece.key->pasted = true;
  return piece;
}

}  // namespace

std::optional<Key> PcKeyOfCharacter(char32_t character) {
  switch (character) {
    case 10:  // raw input gives CR for Enter, some terminals LF; Windows gives LF for Ctrl+Enter
    case 13:
      return keys::Enter;
    case 8:  // terminals disagree on Backspace: ^H or DEL; Windows gives DEL for Ctrl+Backspace
    case 127:
      return keys::Backspace;
    default:
      break;
  }
  if (character < 128) return Key::Ordinary(static_cast<std::uint8_t>(character));
  if (const auto code = UnicodeToCp437(character)) return Key::Ordinary(*code);
  return std::nullopt;
}

void DecodeTerminalBytes(KeyDecoder& decoder, std::string_view bytes, std::vector<Key>& keys) {
  std::string buffer = std::move(decoder.pending);
  buffer.append(bytes);
  decoder.pending.clear();
  std::size_t at = 0;
  while (at < buffer.size()) {
    Piece piece;
    if (decoder.pasting) {
      piece = ParsePasted(decoder, buffer, at);
    } else if (buffer[at] == kEsc) {
      piece = ParseEscape(decoder, buffer, at);
    } else {
      piece = ParseCharacter(decoder, buffer, at);
    }
    if (!piece.complete) {
      decoder.pending = buffer.substr(at);
      return;
    }
    if (piece.pasteStart) decoder.pasting = true;
    if (piece.pasteEnd) decoder.pasting = false;
    if (piece.synchronizedUpdate) decoder.synchronizedUpdate = *piece.synchronizedUpdate;
    // A press waits for its release; a release with no press of ours before it is no click.
    const bool click = piece.leftReleased && decoder.leftButtonDown;
    if (piece.leftPressed || piece.leftReleased) decoder.leftButtonDown = piece.leftPressed;
    if (piece.key && !piece.leftPressed && (click || !piece.leftReleased)) keys.push_back(*piece.key);
    at += piece.length;
  }
}

void EndPendingKey(KeyDecoder& decoder, std::vector<Key>& keys) {
  const std::string pending = std::move(decoder.pending);
  decoder.pending.clear();
  if (decoder.pasting) {
    // A paste whose end mark never came: what is left of it is dropped.
    decoder.pasting = false;
    return;
  }
  // Escape pressed alone, or twice with nothing after the second (Alt with a key
  // never ends so): each one the Escape key.
  const std::string_view escapes = pending;
  if ((escapes.size() == 1 || escapes.size() == 2) && escapes.find_first_not_of(kEsc) == std::string_view::npos) {
    keys.insert(keys.end(), escapes.size(), keys::Escape);
  }
}

}  // namespace kest
