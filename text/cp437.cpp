/*
 * Translates text between code page 437 and Unicode, and reads and writes UTF-8 one character at a
 * time. Two constant arrays give the glyph of a code; a table sorted by glyph is built from them
 * during compilation and serves the opposite direction by binary search, so the two directions
 * cannot drift apart. Codes 32 to 126 stand for themselves and bypass the arrays. Whole texts are
 * converted by chaining the code lookup with the UTF-8 encoder; nothing here keeps state between
 * calls.
 */
#include "text/cp437.h"

#include <algorithm>
#include <array>

namespace kest {
namespace {

// Codes 0 to 31 and 127 to 255; 32 to 126 are ASCII.
constexpr char32_t kLow[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};

// Indexed by code minus 127, so the order is fixed: code 0xE1 (225) reads entry 98, U+00DF.
constexpr char32_t kHigh[129] = {
    U'\u2302',
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0'};

// A code's glyph, in the order of the glyphs, for finding a code by its glyph.
struct GlyphCode {
  char32_t glyph;
  std::uint8_t code;
};

constexpr char32_t GlyphOf(int code) {
  if (code < 32) return kLow[code];
  if (code < 127) return static_cast<char32_t>(code);
  return kHigh[code - 127];
}

// Every code but the ASCII ones and NUL (whose blank is code 32's), sorted by glyph once, as the program is built.
constexpr auto kByGlyph = [] {
  // 31 entries for codes 1 to 31 and 129 for codes 127 to 255; the size has to match what the loop
  // below lets through.
  std::array<GlyphCode, 31 + 129> table{};
  std::size_t at = 0;
  for (int code = 1; code < 256; ++code) {
    if (code >= 32 && code < 127) continue;
    table[at++] = {.glyph = GlyphOf(code), .code = static_cast<std::uint8_t>(code)};
  }
  // UnicodeToCp437 searches by halves, which works only on a table in ascending glyph order.
  std::ranges::sort(table, {}, &GlyphCode::glyph);
  return table;
}();

// Equal glyphs are neighbours after the sort, so comparing adjacent entries finds any duplicate;
// with one, a glyph could lead back to the wrong code.
static_assert(std::ranges::adjacent_find(kByGlyph, {}, &GlyphCode::glyph) == kByGlyph.end(),
              "every code has a glyph of its own");

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t code) { return GlyphOf(code); }

// U+007F falls outside the direct range and is not in the table, so it gives nothing, although
// code 127 has a glyph (U+2302).
std::optional<std::uint8_t> UnicodeToCp437(char32_t character) {
  if (character >= 32 && character < 127) return static_cast<std::uint8_t>(character);
  const auto found = std::ranges::lower_bound(kByGlyph, character, {}, &GlyphCode::glyph);
  if (found == kByGlyph.end() || found->glyph != character) return std::nullopt;
  return found->code;
}

void AppendUtf8(std::string& text, char32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+20AC, for example, splits into 2, 0x02 and 0x2C and becomes E2 82 AC.
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// `position` must be below `text.size()`, since the lead byte is read unchecked. It moves past
// that byte at once and past the rest only on success: with E2 82 cut short, the next call starts
// at 82 and fails on its own.
std::optional<char32_t> NextUtf8Character(std::string_view text, std::size_t& position) {
  const auto lead = static_cast<unsigned char>(text[position++]);
  int length = 0;
  char32_t c = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  std::size_t next = position;
  for (int k = 1; k < length; ++k, ++next) {
    // A continuation byte has 10 as its top bits; the size test comes first so that a cut sequence
    // is never read past its end.
    if (next >= text.size() || (static_cast<unsigned char>(text[next]) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (static_cast<unsigned char>(text[next]) & 0x3F);
  }
  // C0 AF decodes to 0x2F, below the 0x80 that two bytes must reach, and ED A0 80 to the surrogate
  // 0xD800; both are refused.
  if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  position = next;
  return c;
}

// NUL comes out as a blank, and a code takes at most three bytes because its glyph lies below
// U+10000.
std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  for (char code : text) AppendUtf8(out, Cp437ToUnicode(static_cast<std::uint8_t>(code)));
  return out;
}

}  // namespace kest
