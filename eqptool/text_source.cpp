#include "eqptool/text_source.h"

#include <algorithm>
#include <cerrno>
#include <istream>

namespace kest {
namespace {

/// Larger inputs are refused: an import never grows without bound (a CSV of the
/// largest file is about 4 MiB, and one line of it about 200 bytes).
constexpr std::size_t kLargestInput = std::size_t{64} << 20;
constexpr std::size_t kLongestLine = std::size_t{1} << 20;

/// Why an input larger than kLargestInput is refused, in the same words whether its size was known first.
std::string TooLargeText(const std::string& name) { return name + ": more than 64 MiB; not read"; }

/// Counts the lines of `got` more bytes against the limits; false with `source.failure` set.
bool WithinLimits(TextSource& source, const char* bytes, std::size_t got) {
  for (std::size_t i = 0; i < got; ++i) {
    // A line ends at LF, CR LF or CR alone, as the CSV reader ends its records.
    const char c = bytes[i];
    if (c == '\n' || c == '\r') {
      if (c == '\r' || !source.afterCarriageReturn) ++source.line;
      source.lineLength = 0;
    } else {
      ++source.lineLength;
    }
    source.afterCarriageReturn = c == '\r';
    if (source.lineLength > kLongestLine) {
      source.failure = source.name + ":" + std::to_string(source.line) + ": line longer than 1 MiB; not read";
      return false;
    }
  }
  if (source.taken + got > kLargestInput) {
    source.failure = TooLargeText(source.name);
    return false;
  }
  source.taken += got;
  return true;
}

/// Reads up to `size` bytes of the input at `data`; 0 at its end or on failure.
std::size_t ReadRaw(TextSource& source, char* data, std::size_t size) {
  if (source.file) {
    std::size_t got = 0;
    if (const int error = source.file->files.ReadNext(source.file->handle, data, size, got); error != 0) {
      source.failure = source.name + ": " + SystemReason(error);
      return 0;
    }
    return got;
  }
  if (source.in) {
    source.in->read(data, static_cast<std::streamsize>(size));
    const auto got = static_cast<std::size_t>(source.in->gcount());
    if (got == 0 && source.in->bad()) source.failure = "standard input: cannot be read";
    return got;
  }
  const std::size_t got = std::min(size, source.text.size());
  std::copy_n(source.text.data(), got, data);
  source.text.remove_prefix(got);
  return got;
}

}  // namespace

std::optional<char> FirstCharacter(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::nullopt;
  return text[first];
}

bool OpenTextSource(TextSource& source, FileSystem& files, const std::string& inputName, std::istream& in) {
  if (inputName == "-") {
    source.name = "standard input";
    source.in = &in;
    return true;
  }
  source.name = inputName;
  // Said in the same words everywhere (Windows would say "Permission denied").
  FileStatus status;
  const bool known = files.Status(inputName, true, status) == 0;
  if (known && status.type == FileType::Directory) {
    source.failure = inputName + ": " + SystemReason(EISDIR);
    return false;
  }
  // A file too large is refused before a byte of it is read; a pipe or a device when it gets there.
  if (known && status.type == FileType::Regular && static_cast<std::uint64_t>(status.size) > kLargestInput) {
    source.failure = TooLargeText(inputName);
    return false;
  }
  source.file.emplace(files);
  // In order, so that a FIFO works and an endless input is stopped early.
  if (const int error = files.Open(inputName, OpenMode::ReadStream, 0, source.file->handle); error != 0) {
    source.failure = inputName + ": " + SystemReason(error);
    return false;
  }
  return true;
}

bool ReadPiece(TextSource& source, std::string& text) {
  if (!source.readAhead.empty()) {
    text += source.readAhead;
    source.readAhead.clear();
    return true;
  }
  if (source.ended || !source.failure.empty()) return false;
  const std::size_t from = text.size();
  text.resize(from + source.pieceSize);
  const std::size_t got = ReadRaw(source, text.data() + from, source.pieceSize);
  text.resize(from + got);
  if (got == 0 || !WithinLimits(source, text.data() + from, got)) {
    text.resize(from);
    source.ended = true;
    return false;
  }
  return true;
}

const std::string& ReadAhead(TextSource& source) {
  std::string ahead = std::move(source.readAhead);
  source.readAhead.clear();
  while (!FirstCharacter(ahead) && ReadPiece(source, ahead)) {
  }
  source.readAhead = std::move(ahead);
  return source.readAhead;
}

bool ReadMore(PieceBuffer& buffer) {
  buffer.text.erase(0, buffer.at);
  buffer.at = 0;
  const std::size_t wanted = buffer.text.size() * 2 + 1;
  bool more = false;
  while (buffer.text.size() < wanted && ReadPiece(buffer.source, buffer.text)) more = true;
  if (!more) buffer.ended = true;
  return more;
}

void SkipByteOrderMark(PieceBuffer& buffer) {
  while (buffer.text.size() < kByteOrderMark.size() && ReadMore(buffer)) {
  }
  if (std::string_view(buffer.text).starts_with(kByteOrderMark)) buffer.at = kByteOrderMark.size();
}

}  // namespace kest
