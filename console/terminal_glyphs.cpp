#include "console/terminal_glyphs.h"

#include <string_view>

#include "text/cp437.h"

namespace kest {
namespace {

struct LineDrawingGlyph {
  std::uint8_t code;
  char letter;  // the VT100 alternate-set letter curses maps through acs_map
};

// Double lines become single ones: the line-drawing set has no others.
constexpr LineDrawingGlyph kLineDrawing[] = {
    {.code = 4, .letter = '`'},    // diamond
    {.code = 7, .letter = '~'},    // bullet
    {.code = 16, .letter = '+'},   // right-pointing triangle: right arrow
    {.code = 17, .letter = ','},   // left-pointing triangle: left arrow
    {.code = 24, .letter = '-'},   // up arrow
    {.code = 25, .letter = '.'},   // down arrow
    {.code = 26, .letter = '+'},   // right arrow
    {.code = 27, .letter = ','},   // left arrow
    {.code = 30, .letter = '-'},   // up triangle
    {.code = 31, .letter = '.'},   // down triangle
    {.code = 156, .letter = '}'},  // pound sign
    {.code = 176, .letter = 'a'},  // light shade: the checker board, which more terminals have than 'h'
    {.code = 177, .letter = 'a'},  // medium shade
    {.code = 178, .letter = 'a'},  // dark shade
    {.code = 179, .letter = 'x'},
    {.code = 180, .letter = 'u'},
    {.code = 181, .letter = 'u'},
    {.code = 182, .letter = 'u'},
    {.code = 183, .letter = 'k'},
    {.code = 184, .letter = 'k'},
    {.code = 185, .letter = 'u'},
    {.code = 186, .letter = 'x'},
    {.code = 187, .letter = 'k'},
    {.code = 188, .letter = 'j'},
    {.code = 189, .letter = 'j'},
    {.code = 190, .letter = 'j'},
    {.code = 191, .letter = 'k'},
    {.code = 192, .letter = 'm'},
    {.code = 193, .letter = 'v'},
    {.code = 194, .letter = 'w'},
    {.code = 195, .letter = 't'},
    {.code = 196, .letter = 'q'},
    {.code = 197, .letter = 'n'},
    {.code = 198, .letter = 't'},
    {.code = 199, .letter = 't'},
    {.code = 200, .letter = 'm'},
    {.code = 201, .letter = 'l'},
    {.code = 202, .letter = 'v'},
    {.code = 203, .letter = 'w'},
    {.code = 204, .letter = 't'},
    {.code = 205, .letter = 'q'},
    {.code = 206, .letter = 'n'},
    {.code = 207, .letter = 'v'},
    {.code = 208, .letter = 'v'},
    {.code = 209, .letter = 'w'},
    {.code = 210, .letter = 'w'},
    {.code = 211, .letter = 'm'},
    {.code = 212, .letter = 'm'},
    {.code = 213, .letter = 'l'},
    {.code = 214, .letter = 'l'},
    {.code = 215, .letter = 'n'},
    {.code = 216, .letter = 'n'},
    {.code = 217, .letter = 'j'},
    {.code = 218, .letter = 'l'},
    {.code = 219, .letter = '0'},  // full block
    {.code = 227, .letter = '{'},  // pi
    {.code = 241, .letter = 'g'},  // plus-minus
    {.code = 242, .letter = 'z'},  // greater or equal
    {.code = 243, .letter = 'y'},  // less or equal
    {.code = 248, .letter = 'f'},  // degree
    {.code = 249, .letter = '~'},  // bullet operator
    {.code = 250, .letter = '~'},  // middle dot
    {.code = 254, .letter = '0'},  // black square
};

// ASCII look-alikes of codes 0 to 31 and 127 to 255, sixteen to a line.
constexpr std::string_view kAsciiLow = " oov+&^*#o#mfdd*><|!PS_|^v><L-^v";
constexpr std::string_view kAsciiHigh =
    "^"
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";
static_assert(kAsciiLow.size() == 32 && kAsciiHigh.size() == 129);

}  // namespace

char AsciiOf(std::uint8_t code) {
  if (code < 32) return kAsciiLow[code];
  if (code < 127) return static_cast<char>(code);
  return kAsciiHigh[code - 127];
}

Glyph GlyphOf(std::uint8_t code, bool utf8Locale) {
  if (utf8Locale) return {.character = Cp437ToUnicode(code), .lineDrawing = false};
  for (const LineDrawingGlyph& row : kLineDrawing) {
    if (row.code == code) return {.character = static_cast<char32_t>(row.letter), .lineDrawing = true};
  }
  return {.character = static_cast<char32_t>(AsciiOf(code)), .lineDrawing = false};
}

}  // namespace kest
