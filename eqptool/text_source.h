// Text read a piece at a time, from a file, a pipe, standard input or a text in memory, and
// stopped at the sizes no real input reaches: what import reads its rows from as they come,
// so that its memory follows the equipment file and not the length of the input.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "equipment/file_system.h"

namespace kest {

/// How much of an input is read at a time.
inline constexpr std::size_t kInputPiece = 65536;
/// The mark a UTF-8 text may open with; no part of its first field or character.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// The first character of `text` other than a blank or a line end, after its byte order mark; nullopt if none.
[[nodiscard]] std::optional<char> FirstCharacter(std::string_view text);

/// An input read in pieces. Made in place: `text` for a text in memory, or opened by OpenTextSource.
struct TextSource {
  std::string name;              ///< the input in messages: its file name, or "standard input"
  std::string_view text;         ///< a text in memory, given `pieceSize` bytes at a time
  std::size_t pieceSize = kInputPiece;
  std::optional<FileHandle> file;  ///< a file, pipe or device, read with ReadNext
  std::istream* in = nullptr;      ///< standard input
  std::string readAhead;         ///< what ReadAhead took, given again by the next ReadPiece
  std::size_t taken = 0;         ///< bytes read so far
  std::size_t lineLength = 0;    ///< bytes of the line being read
  int line = 1;
  bool afterCarriageReturn = false;  ///< the last byte taken was CR: an LF next ends no other line
  bool ended = false;
  std::string failure;           ///< why reading stopped before the end ("NAME: why"); empty otherwise
};

/// Opens `inputName` ("-": `in`) into `source`; false with `source.failure` set.
[[nodiscard]] bool OpenTextSource(TextSource& source, FileSystem& files, const std::string& inputName,
                                  std::istream& in);

/// Appends the next piece of the input to `text`; false, with nothing appended, at its end or after a
/// failure (`source.failure`): a read error, a line longer than 1 MiB or an input larger than 64 MiB.
[[nodiscard]] bool ReadPiece(TextSource& source, std::string& text);

/// The start of the input, read ahead until it holds a character other than a blank or a line end (after
/// a byte order mark) or the input ends; ReadPiece gives it again.
[[nodiscard]] const std::string& ReadAhead(TextSource& source);

/// An input's text in a buffer that keeps only what its reader has not yet taken.
struct PieceBuffer {
  TextSource& source;
  std::string text;
  std::size_t at = 0;  ///< where the reader is in `text`
  bool ended = false;  ///< the whole input is in `text`
};

/// Drops what the reader has taken and reads at least as much again as is left (a piece when nothing is):
/// false when the input had nothing more.
[[nodiscard]] bool ReadMore(PieceBuffer& buffer);

/// At the start of the input, steps past its byte order mark, reading enough of it to tell.
void SkipByteOrderMark(PieceBuffer& buffer);

}  // namespace kest
