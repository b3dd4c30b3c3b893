#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kest {

// Failure messages name keys the way the program's tables do.
void PrintTo(const Key& key, std::ostream* out) {
  if (key.IsMouse()) {
    *out << "mouse " << static_cast<int>(key.mouse) << " at " << key.row << "," << key.column;
    return;
  }
  *out << (key.pasted ? "pasted " : key.extended ? "NUL+" : "") << static_cast<int>(key.code);
}

namespace {

using Keys = std::vector<Key>;

std::string Shown(const Keys& keys) {
  std::string out;
  for (const Key& key : keys) {
    if (key.IsMouse()) {
      out += "mouse " + std::to_string(static_cast<int>(key.mouse)) + " at " + std::to_string(key.row) + "," +
             std::to_string(key.column) + " ";
      continue;
    }
    out += key.pasted ? "pasted " : key.extended ? "NUL+" : "";
    out += std::to_string(key.code) + " ";
  }
  return out.empty() ? "(none)" : out;
}

std::string Visible(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte == 27 ? std::string("ESC") : byte < 32 || byte >= 127 ? "\\x" + std::to_string(byte) : std::string(1, c);
  }
  return out;
}

// The bytes in the given pieces, each read after the one before within the
// Escape delay; then the delay runs out.
Keys Decode(bool utf8, const std::vector<std::string_view>& pieces) {
  KeyDecoder decoder{.utf8 = utf8};
  Keys keys;
  for (std::string_view piece : pieces) DecodeTerminalBytes(decoder, piece, keys);
  EndPendingKey(decoder, keys);
  return keys;
}

struct Case {
  std::string_view bytes;
  Keys keys;
  bool utf8 = true;
};

// Every case must give the same keys however its bytes are split into reads.
void ExpectAtEverySplit(const Case& c) {
  const std::string_view bytes = c.bytes;
  EXPECT_EQ(Decode(c.utf8, {bytes}), c.keys) << Visible(bytes) << " gave " << Shown(Decode(c.utf8, {bytes}));
  for (std::size_t split = 1; split < bytes.size(); ++split) {
    const Keys got = Decode(c.utf8, {bytes.substr(0, split), bytes.substr(split)});
    EXPECT_EQ(got, c.keys) << Visible(bytes) << " split after " << split << " gave " << Shown(got);
  }
  std::vector<std::string_view> single;
  for (std::size_t at = 0; at < bytes.size(); ++at) single.push_back(bytes.substr(at, 1));
  EXPECT_EQ(Decode(c.utf8, single), c.keys) << Visible(bytes) << " byte by byte";
}

TEST(KeyDecoder, NamedKeysInEveryFormTerminalsSend) {
  const Case cases[] = {
      {"\033[A", {keys::Up}},       {"\033[B", {keys::Down}},      {"\033[C", {keys::Right}},
      {"\033[D", {keys::Left}},     {"\033OA", {keys::Up}},        {"\033OB", {keys::Down}},
      {"\033OC", {keys::Right}},    {"\033OD", {keys::Left}},      {"\033[2~", {keys::Insert}},
      {"\033[3~", {keys::Delete}},  {"\033[1~", {keys::Home}},     {"\033[7~", {keys::Home}},
      {"\033[H", {keys::Home}},     {"\033OH", {keys::Home}},      {"\033[4~", {keys::End}},
      {"\033[8~", {keys::End}},     {"\033[F", {keys::End}},       {"\033OF", {keys::End}},
      {"\033[5~", {keys::PageUp}},  {"\033[6~", {keys::PageDown}}, {"\033[Z", {keys::ShiftTab}},
      {"\033[E", {keys::KeypadFive}}, {"\033[G", {keys::KeypadFive}}, {"\033OE", {keys::KeypadFive}},
      {"\033OP", {keys::F1}},       {"\033OQ", {keys::F2}},        {"\033OR", {keys::F3}},
      {"\033OS", {keys::F4}},       {"\033[P", {keys::F1}},        {"\033[Q", {keys::F2}},
      {"\033[R", {keys::F3}},       {"\033[S", {keys::F4}},        {"\033[[A", {keys::F1}},
      {"\033[[B", {keys::F2}},      {"\033[[C", {keys::F3}},       {"\033[[D", {keys::F4}},
      {"\033[[E", {keys::F5}},      {"\033[11~", {keys::F1}},      {"\033[12~", {keys::F2}},
      {"\033[13~", {keys::F3}},     {"\033[14~", {keys::F4}},      {"\033[15~", {keys::F5}},
      {"\033[17~", {keys::F6}},     {"\033[18~", {keys::F7}},      {"\033[19~", {keys::F8}},
      {"\033[20~", {keys::F9}},     {"\033[21~", {keys::F10}},     {"\033[23~", {keys::F11}},
      {"\033[24~", {keys::F12}},     {"\033[4h", {keys::Insert}},  // st's Insert
      {"\033[4l", {}},               {"\033[?4h", {}},             {"\033[5h", {}},
  };
  for (const Case& c : cases) ExpectAtEverySplit(c);
}

// The keypad in application mode gives the characters its keys stand for; the
// comma key's sequence is what some terminals send for the keypad's plus.
TEST(KeyDecoder, ApplicationKeypadGivesItsCharacters) {
  const Case cases[] = {
      {"\033Ok", {Key::Ordinary('+')}}, {"\033Om", {Key::Ordinary('-')}}, {"\033Oj", {Key::Ordinary('*')}},
      {"\033Oo", {Key::Ordinary('/')}}, {"\033Ol", {Key::Ordinary(',')}}, {"\033On", {Key::Ordinary('.')}},
      {"\033OX", {Key::Ordinary('=')}}, {"\033OM", {keys::Enter}},
  };
  for (const Case& c : cases) ExpectAtEverySplit(c);
  for (char digit = '0'; digit <= '9'; ++digit) {
    const std::string bytes = std::string("\033O") + static_cast<char>('p' + (digit - '0'));
    ExpectAtEverySplit({.bytes = bytes, .keys = {Key::Ordinary(static_cast<std::uint8_t>(digit))}});
  }
}

TEST(KeyDecoder, ShiftMovesLikeThePlainKeyAndOtherModifiedKeysAreIgnored) {
  const Case cases[] = {
      {"\033[1;2A", {keys::Up}},  {"\033[1;2D", {keys::Left}}, {"\033[1;2H", {keys::Home}},
      {"\033[5;2~", {keys::PageUp}}, {"\033[a", {keys::Up}}, {"\033[5$", {keys::PageUp}},
      {"\033[1;5A", {}},          {"\033[1;3B", {}},           {"\033[1;8C", {}},
      {"\033[1;6F", {}},          {"\033[2;2~", {}},           {"\033[2;5~", {}},
      {"\033[3;3~", {}},          {"\033[15;2~", {}},          {"\033[24;7~", {}},
      {"\033[1;2P", {}},          {"\033[1;5R", {}},           {"\033O2P", {}},
      {"\033O5A", {}},            {"\033Oa", {}},              {"\033[2$", {}},
      {"\033[2^", {}},            {"\033[5@", {}},             {"\033[27;5;99~", {}},
      // A modifier of 1 is no modifier at all.
      {"\033[1;1B", {keys::Down}}, {"\033[5;1~", {keys::PageUp}}, {"\033O1A", {keys::Up}},
  };
  for (const Case& c : cases) ExpectAtEverySplit(c);
}

TEST(KeyDecoder, UnknownSequencesAltKeysAndReportsAreOneIgnoredKey) {
  // Each is followed by a command character, which must survive it.
  const std::string_view junk[] = {
      "\033[999~",      "\033[2;5R",       "\033[?1;2c",     "\033[>0;276;0c", "\033]0;t\a",
      "\033]0;t\033\\", "\033P1$r0m\033\\", "\033_x\033\\",    "\033^x\a",       "\033Xx\033\\",
      "\033[I",         "\033[O",
      "\033[201~",      "\033x",           "\033p",          "\033P\033\\",    "\033\r",
      "\033\177",       "\033 ",           "\033é",
      "\033[1;2;3A",    "\033[:A",
      // Cursor keys always send a first parameter of 1; any other is a cursor
      // movement or another terminal's report, not a key, even with no modifier.
      "\033[5A",        "\033[2;1B",      "\033[0;1C",     "\033[5;2D",
  };
  for (std::string_view sequence : junk) {
    std::string bytes(sequence);
    bytes += "c";
    ExpectAtEverySplit({.bytes = bytes, .keys = {Key::Ordinary('c')}});
  }
}

// Escape and a key's whole sequence in one burst is how some terminals send Alt
// with that key: ignored as every Alt key is, never Escape and then the key.
TEST(KeyDecoder, EscapeBeforeASequenceIsAltWithThatKey) {
  const std::string_view altKeys[] = {
      "\033\033[A",  "\033\033[B",  "\033\033[C",   "\033\033[D",    "\033\033OA",  "\033\033[2~", "\033\033[3~",
      "\033\033[5~", "\033\033[6~", "\033\033[1~",  "\033\033[7~",   "\033\033[H",  "\033\033OP",  "\033\033[11~",
      "\033\033[24~", "\033\033[a", "\033\033[2$",  "\033\033[1;2A", "\033\033OM",  "\033\033Ok",  "\033\033[[A",
      "\033\033[999~",
  };
  for (std::string_view sequence : altKeys) {
    std::string bytes(sequence);
    bytes += "c";
    ExpectAtEverySplit({.bytes = bytes, .keys = {Key::Ordinary('c')}});
  }
  // The Escape key acts alone once nothing follows it within the delay.
  KeyDecoder decoder;
  Keys keys;
  DecodeTerminalBytes(decoder, "\033", keys);
  EndPendingKey(decoder, keys);
  DecodeTerminalBytes(decoder, "\033[2~", keys);
  EXPECT_EQ(keys, (Keys{keys::Escape, keys::Insert}));
}

// Mouse reports in the SGR form (ESC [ < b ; x ; y M, m on release) and the
// oldest one (ESC [ M and three bytes of 32 + b, x and y, 3 the release): the left
// button clicks where it is released after its press, the wheel at once, at the
// terminal's line and column; motion and the other buttons are none, and
// modifiers change nothing.
TEST(KeyDecoder, MouseReports) {
  const auto click = [](int line, int column) { return Key::Mouse(MouseAction::Click, line, column); };
  const auto up = [](int line, int column) { return Key::Mouse(MouseAction::WheelUp, line, column); };
  const auto down = [](int line, int column) { return Key::Mouse(MouseAction::WheelDown, line, column); };
  const Case cases[] = {
      {"\033[<0;10;20M\033[<0;10;20m", {click(20, 10)}},
      {"\033[<0;10;20M", {}},                      // pressed, not yet released
      {"\033[<0;10;20m", {}},                      // a release with no press before it
      {"\033[<0;10;20M\033[<0;10;20m\033[<0;10;20m", {click(20, 10)}},
      {"\033[<0;10;20M\033[<32;11;20M\033[<0;12;21m", {click(21, 12)}},  // dragged: where it is let go
      {"\033[<0;1;1M\033[<0;1;1m", {click(1, 1)}},   // the terminal's first cell
      {"\033[<0;300;120M\033[<0;300;120m", {click(120, 300)}},  // beyond what the oldest form can say
      {"\033[<64;5;6M", {up(6, 5)}},
      {"\033[<65;5;6M", {down(6, 5)}},
      {"\033[<64;5;6m", {}},                       // no wheel turns on a release
      {"\033[<66;5;6M", {}},                       // the wheel sideways
      {"\033[<1;5;6M\033[<1;5;6m", {}},           // the middle button
      {"\033[<2;5;6M\033[<2;5;6m", {}},           // the right button
      {"\033[<2;5;6M\033[<0;5;6m", {}},           // a release of the left button never pressed
      {"\033[<32;5;6M", {}},                       // dragged with the left button
      {"\033[<35;5;6M", {}},                       // moved with no button
      {"\033[<128;5;6M", {}},                      // an extra button
      {"\033[<4;5;6M\033[<4;5;6m", {click(6, 5)}},    // Shift
      {"\033[<8;5;6M\033[<8;5;6m", {click(6, 5)}},    // Alt
      {"\033[<16;5;6M\033[<16;5;6m", {click(6, 5)}},  // Ctrl
      {"\033[<80;5;6M", {up(6, 5)}},               // Ctrl and the wheel
      {"\033[<0;0;6M\033[<0;0;6m", {}},           // no such cell
      {"\033[<0;5M", {}},                          // broken reports
      {"\033[<0;5;6;7M", {}},
      {"\033[<0;;6M", {}},
      {"\033[<0;5;999999M", {}},
      {"\033[M !!\033[M#!!", {click(1, 1)}},       // 32 + 0, 32 + 1, 32 + 1, then the release: 3
      {"\033[M !!", {}},
      {"\033[M#!!", {}},
      {"\033[M`+5", {up(21, 11)}},                 // 64 + 32
      {"\033[Ma+5", {down(21, 11)}},
      {"\033[M0+5\033[M#+5", {click(21, 11)}},     // Ctrl: 16 + 32
      {"\033[M \xff\xff\033[M#\xff\xff", {click(223, 223)}},  // the last cell the oldest form can name
      {"\033[M \x20\x21\033[M#\x20\x21", {}},   // a column of 0: past what it can name
      {"\033[<64;5;6M\033[<64;5;6M\033[<65;5;6Mp", {up(6, 5), up(6, 5), down(6, 5), Key::Ordinary('p')}},
      {"\033[<0;9;9Mc\033[<0;9;9m", {Key::Ordinary('c'), click(9, 9)}},
  };
  for (const Case& c : cases) ExpectAtEverySplit(c);
  for (const Case& c : cases) ExpectAtEverySplit({.bytes = c.bytes, .keys = c.keys, .utf8 = false});
}

TEST(KeyDecoder, BurstsLoseNoKey) {
  const Case cases[] = {
      {"AéB", {Key::Ordinary('A'), Key::Ordinary(130), Key::Ordinary('B')}},
      {"A\xc3\xa9" "B", {Key::Ordinary('A'), Key::Ordinary(130), Key::Ordinary('B')}},
      {"A\xe9" "B", {Key::Ordinary('A'), Key::Ordinary(0xe9), Key::Ordinary('B')}, false},
      {"\xff" "C", {Key::Ordinary('C')}},
      {"\xc3" "C", {Key::Ordinary('C')}},
      {"\xe2\x82" "C", {Key::Ordinary('C')}},
      {"\xed\xa0\x80" "C", {Key::Ordinary('C')}},  // a surrogate: three ignored bytes
      {"€C", {Key::Ordinary('C')}},                // no such character in code page 437
      {"\xe2\x82\xac", {Key::Ordinary(0xe2), Key::Ordinary(0x82), Key::Ordinary(0xac)}, false},
      {"\033[1\003", {Key::Ordinary(3)}},          // a broken sequence gives up the byte that broke it
      {"\033[1\033[B", {keys::Down}},
      {"\033]0;t\033[B", {keys::Down}},
      {"\033OA\033OB\033[C\033[Dpc", {keys::Up, keys::Down, keys::Right, keys::Left, Key::Ordinary('p'),
                                       Key::Ordinary('c')}},
      {"\033[1;5A\033[15;2~\033[?1;2cp", {Key::Ordinary('p')}},
      {"\r\n\177\b\t\003", {keys::Enter, keys::Enter, keys::Backspace, keys::Backspace, Key::Ordinary(9),
                            Key::Ordinary(3)}},
  };
  for (const Case& c : cases) ExpectAtEverySplit(c);
}

TEST(KeyDecoder, EscapeAloneIsEscapeOnceTheDelayRunsOut) {
  const Case cases[] = {
      {"\033", {keys::Escape}},
      {"\033\033", {keys::Escape, keys::Escape}},
      {"\033\033p", {keys::Escape}},  // Escape, then Alt+p
      {"\033\033\033", {keys::Escape, keys::Escape, keys::Escape}},
      {"\033\033\033OP", {keys::Escape}},  // Escape, then Alt+F1
      {"\033\033[<0;5;7M\033[<0;5;7m", {keys::Escape, Key::Mouse(MouseAction::Click, 7, 5)}},
      {"\033[", {}},
      {"\033[1;5", {}},
      {"\033]0;never ended", {}},
  };
  for (const Case& c : cases) ExpectAtEverySplit(c);

  // Bytes after the delay are keys of their own.
  EXPECT_EQ(Decode(true, {"\033"}), Keys{keys::Escape});
  KeyDecoder decoder;
  Keys keys;
  DecodeTerminalBytes(decoder, "\033", keys);
  EXPECT_TRUE(keys.empty());
  EndPendingKey(decoder, keys);
  DecodeTerminalBytes(decoder, "\033[Ap", keys);
  EXPECT_EQ(keys, (Keys{keys::Escape, keys::Up, Key::Ordinary('p')}));
}

TEST(KeyDecoder, BracketedPasteIsTextNeverCommands) {
  const Case cases[] = {
      {"\033[200~pc\r\033\177\033[201~x",
       {Key::Pasted('p'), Key::Pasted('c'), Key::Pasted(13), Key::Pasted(8), Key::Ordinary('x')}},
      {"\033[200~AéB\033[201~", {Key::Pasted('A'), Key::Pasted(130), Key::Pasted('B')}},
      {"\033[200~A\xe9" "B\033[201~", {Key::Pasted('A'), Key::Pasted(0xe9), Key::Pasted('B')}, false},
      {"\033[200~\033[A\033[201~\033[A", {Key::Pasted('['), Key::Pasted('A'), keys::Up}},
      {"\033[200~\033[20x\033[201~", {Key::Pasted('['), Key::Pasted('2'), Key::Pasted('0'), Key::Pasted('x')}},
      {"\033\033[200~ab\033[201~", {keys::Escape, Key::Pasted('a'), Key::Pasted('b')}},
  };
  for (const Case& c : cases) ExpectAtEverySplit(c);

  // A paste whose end mark never comes is dropped when the wait runs out; keys after it count again.
  KeyDecoder decoder;
  Keys keys;
  DecodeTerminalBytes(decoder, "\033[200~ab\033[20", keys);
  EndPendingKey(decoder, keys);
  DecodeTerminalBytes(decoder, "c", keys);
  EXPECT_EQ(keys, (Keys{Key::Pasted('a'), Key::Pasted('b'), Key::Ordinary('c')}));
}

// The terminal's answer to kAskSynchronizedUpdate, in every state it can give
// and beside keys, is no key; only mode 2026 set or reset says the terminal has it.
TEST(KeyDecoder, SynchronizedUpdateAnswerIsNoKey) {
  struct AnswerCase {
    std::string_view bytes;
    Keys keys;
    bool synchronized;
  };
  const AnswerCase cases[] = {
      {"\033[?2026;1$y", {}, true},
      {"\033[?2026;2$y", {}, true},
      {"\033[?2026;0$y", {}, false},  // a terminal that does not know the mode
      {"\033[?2026;3$y", {}, false},  // set for good, or reset for good: nothing to switch
      {"\033[?2026;4$y", {}, false},
      {"\033[?2026;12$y", {}, false},
      {"\033[?2026$y", {}, false},
      {"\033[?1000;1$y", {}, false},  // another mode's answer
      {"\033[2026;2$y", {}, false},   // an ANSI mode's
      {"\033[?2026;2$yp", {Key::Ordinary('p')}, true},
      {"c\033[?2026;2$y\033[B", {Key::Ordinary('c'), keys::Down}, true},
      {"\033[B\033[?2026;1$y\033[<0;3;4M\033[<0;3;4m", {keys::Down, Key::Mouse(MouseAction::Click, 4, 3)}, true},
      {"\033\033[?2026;2$y", {keys::Escape}, true},
      {"\033[200~\033[201~\033[?2026;2$y", {}, true},
  };
  for (const AnswerCase& c : cases) {
    const auto decode = [&c](const std::vector<std::string_view>& pieces, const std::string& how) {
      KeyDecoder decoder;
      Keys keys;
      for (std::string_view piece : pieces) DecodeTerminalBytes(decoder, piece, keys);
      EndPendingKey(decoder, keys);
      EXPECT_EQ(keys, c.keys) << Visible(c.bytes) << how << " gave " << Shown(keys);
      EXPECT_EQ(decoder.synchronizedUpdate, c.synchronized) << Visible(c.bytes) << how;
    };
    decode({c.bytes}, "");
    for (std::size_t split = 1; split < c.bytes.size(); ++split) {
      decode({c.bytes.substr(0, split), c.bytes.substr(split)}, " split after " + std::to_string(split));
    }
  }
}

TEST(KeyDecoder, TypedCharacters) {
  struct CharacterCase {
    char32_t typed;
    std::optional<Key> key;
  };
  const CharacterCase cases[] = {
      {13, keys::Enter},          {10, keys::Enter},       {8, keys::Backspace},     {127, keys::Backspace},
      {27, keys::Escape},         {3, Key::Ordinary(3)},   {'a', Key::Ordinary('a')}, {'5', Key::Ordinary('5')},
      {U'é', Key::Ordinary(130)}, {U'░', Key::Ordinary(176)}, {U'€', std::nullopt},
  };
  for (const CharacterCase& c : cases) {
    EXPECT_EQ(PcKeyOfCharacter(c.typed), c.key) << static_cast<unsigned>(c.typed);
  }
}

}  // namespace
}  // namespace kest
