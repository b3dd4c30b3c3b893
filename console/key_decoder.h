// How the bytes a terminal sends become PC keys: escape sequences read whole by
// their grammar, characters in the locale's encoding, bracketed paste. Plain
// logic with no terminal, so tests feed it bytes split anywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"

namespace kest {

/// What the decoder keeps between reads.
struct KeyDecoder {
  bool utf8 = true;      ///< the locale's characters are UTF-8; otherwise each byte is one key
  bool pasting = false;  ///< inside a bracketed paste
  std::string pending;   ///< the start of a key or sequence whose end has not arrived yet
  bool synchronizedUpdate = false;  ///< the terminal has answered that it can hold a frame back until it is whole
  bool leftButtonDown = false;      ///< the left button was pressed and not yet released: its click comes then
};

/// Decodes `bytes`, read after what is pending, appending the keys they make to
/// `keys`; an unfinished key at the end stays pending. Mouse reports give mouse
/// events at the terminal's line and column: a left click at its release. Sequences that are no key of the
/// table, Alt+key (Escape and a key's sequence too), focus reports and the answer to
/// kAskSynchronizedUpdate give no key at all; that answer sets `synchronizedUpdate`.
void DecodeTerminalBytes(KeyDecoder& decoder, std::string_view bytes, std::vector<Key>& keys);

/// Ends what is pending when nothing more came within the Escape delay: a lone
/// Escape is the Escape key, anything else unfinished is ignored whole.
void EndPendingKey(KeyDecoder& decoder, std::vector<Key>& keys);

/// The PC key of a typed character (a byte, or a Unicode character from a UTF-8
/// locale or the Windows console); nothing when code page 437 has no such character.
std::optional<Key> PcKeyOfCharacter(char32_t character);

/// Asks the terminal whether it has the synchronized update (DECRQM of mode 2026); a
/// terminal that has it answers, one that has not answers nothing or that it has not.
inline constexpr std::string_view kAskSynchronizedUpdate = "\033[?2026$p";

/// The bytes that switch the terminal's bracketed paste on and off.
inline constexpr std::string_view kBracketedPasteOn = "\033[?2004h";
inline constexpr std::string_view kBracketedPasteOff = "\033[?2004l";

/// The bytes that switch the terminal's mouse reports on (the left button and
/// the wheel, in the SGR form) and its alternate-screen scrolling off, so the
/// wheel comes as reports and never as arrow keys; and those that undo it. The
/// scrolling is put back on, as most terminals have it: the sequence that
/// would restore a saved mode reads as a scrolling region to some terminals.
inline constexpr std::string_view kMouseReportsOn = "\033[?1000h\033[?1006h\033[?1007l";
inline constexpr std::string_view kMouseReportsOff = "\033[?1006l\033[?1000l\033[?1007h";

}  // namespace kest
