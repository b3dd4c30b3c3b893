#include "eqptool/csv.h"

namespace kest {
namespace {

/// Walks the text one character at a time and counts lines as it goes.
struct CsvCursor {
  std::string_view text;
  std::size_t at = 0;
  int line = 1;
  char separator = ',';

  bool AtEnd() const { return at >= text.size(); }
  char Peek() const { return text[at]; }
  bool AtLineEnd() const { return !AtEnd() && (Peek() == '\n' || Peek() == '\r'); }
  /// Steps over one line end: CRLF, LF or a lone CR.
  void SkipLineEnd() {
    if (Peek() == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    ++at;
    ++line;
  }
};

/// Reads a quoted field whose opening quote is under the cursor. Returns false
/// with `error` set when the field is not closed or text follows its closing quote.
bool ReadQuotedField(CsvCursor& cursor, std::string& field, std::string& error, int& errorLine) {
  const int startLine = cursor.line;
  ++cursor.at;
  while (true) {
    if (cursor.AtEnd()) {
      errorLine = startLine;
      error = "a quoted field is not closed";
      return false;
    }
    if (cursor.AtLineEnd()) {
      // Kept as written, CRLF included, so that the text comes back unchanged.
      const std::size_t from = cursor.at;
      cursor.SkipLineEnd();
      field.append(cursor.text.substr(from, cursor.at - from));
      continue;
    }
    const char c = cursor.Peek();
    ++cursor.at;
    if (c != '"') {
      field += c;
    } else if (!cursor.AtEnd() && cursor.Peek() == '"') {
      field += '"';
      ++cursor.at;
    } else {
      break;
    }
  }
  if (!cursor.AtEnd() && !cursor.AtLineEnd() && cursor.Peek() != cursor.separator) {
    errorLine = cursor.line;
    error = "text after the closing quote of a field";
    return false;
  }
  return true;
}

/// Reads an unquoted field up to the next separator or line end.
bool ReadPlainField(CsvCursor& cursor, std::string& field, std::string& error, int& errorLine) {
  const std::size_t from = cursor.at;
  while (!cursor.AtEnd() && !cursor.AtLineEnd() && cursor.Peek() != cursor.separator) {
    if (cursor.Peek() == '"') {
      errorLine = cursor.line;
      error = "a quote inside an unquoted field";
      return false;
    }
    ++cursor.at;
  }
  field.assign(cursor.text.substr(from, cursor.at - from));
  return true;
}

/// What reading at the cursor found.
enum class CsvStep { Record, End, Error };

/// Reads the record at the cursor into `record` (its fields replaced), empty lines before it skipped.
CsvStep ReadRecord(CsvCursor& cursor, CsvRecord& record, std::string& error, int& errorLine) {
  while (cursor.AtLineEnd()) cursor.SkipLineEnd();
  if (cursor.AtEnd()) return CsvStep::End;
  record.line = cursor.line;
  record.fields.clear();
  while (true) {
    std::string& field = record.fields.emplace_back();
    const bool read = !cursor.AtEnd() && cursor.Peek() == '"' ? ReadQuotedField(cursor, field, error, errorLine)
                                                              : ReadPlainField(cursor, field, error, errorLine);
    if (!read) return CsvStep::Error;
    if (cursor.AtEnd() || cursor.AtLineEnd()) break;
    ++cursor.at;  // the separator
  }
  if (!cursor.AtEnd()) cursor.SkipLineEnd();
  return CsvStep::Record;
}

/// True when `text` holds its first line whole: a line end outside quotes after what opens it.
bool HoldsFirstLine(std::string_view text) {
  bool quoted = false;
  bool started = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    const bool lineEnd = !quoted && (c == '\r' || c == '\n');
    if (lineEnd && started) return true;
    started = started || !lineEnd;
  }
  return false;
}

bool NeedsQuotes(std::string_view field, bool onlyField) {
  if (field.empty()) return onlyField;  // a lone empty field would read back as an empty line
  if (field.find_first_of(",\"\r\n") != std::string_view::npos) return true;
  // Blanks at either end survive spreadsheets better inside quotes, and a
  // leading byte order mark would be taken for the file's own.
  return field.front() == ' ' || field.back() == ' ' || field.starts_with(kByteOrderMark);
}

}  // namespace

char DetectSeparator(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const std::size_t first = text.find_first_not_of("\r\n");
  if (first == std::string_view::npos) return ',';
  bool quoted = false;
  for (std::size_t i = first; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\r' || c == '\n') break;
    if (c == ',' || c == ';' || c == '\t') return c;
  }
  return ',';
}

CsvParse ParseCsv(std::string_view text, char separator) {
  CsvParse parse;
  CsvCursor cursor{.text = text, .separator = separator};
  if (text.starts_with(kByteOrderMark)) cursor.at = kByteOrderMark.size();
  for (CsvRecord record; ;) {
    const CsvStep step = ReadRecord(cursor, record, parse.error, parse.errorLine);
    if (step != CsvStep::Record) return parse;
    parse.records.push_back(std::move(record));
  }
}

bool NextCsvRecord(CsvStream& stream, CsvRecord& record) {
  PieceBuffer& buffer = stream.buffer;
  if (!stream.started) {
    // The separator is found from the header, so the first line is read whole before it.
    while (!HoldsFirstLine(std::string_view(buffer.text).substr(buffer.at)) && ReadMore(buffer)) {
    }
    SkipByteOrderMark(buffer);
    stream.separator = DetectSeparator(std::string_view(buffer.text).substr(buffer.at));
    stream.started = true;
  }
  while (true) {
    CsvCursor cursor{.text = buffer.text, .at = buffer.at, .line = stream.line, .separator = stream.separator};
    std::string error;
    int errorLine = 0;
    const CsvStep step = ReadRecord(cursor, record, error, errorLine);
    // A record that reaches the end of what is read may go on in the next piece, or its CR be followed by LF.
    if (cursor.at >= buffer.text.size() && !buffer.ended) {
      IgnoreResult(ReadMore(buffer), "the end of the input is read again as the end");
      continue;
    }
    buffer.at = cursor.at;
    stream.line = cursor.line;
    if (step == CsvStep::Error) {
      stream.error = error;
      stream.errorLine = errorLine;
    }
    return step == CsvStep::Record;
  }
}

std::string FormatCsvRecord(std::span<const std::string> fields) {
  std::string row;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) row += ',';
    const std::string& field = fields[i];
    if (!NeedsQuotes(field, fields.size() == 1)) {
      row += field;
      continue;
    }
    row += '"';
    for (char c : field) {
      if (c == '"') row += '"';
      row += c;
    }
    row += '"';
  }
  row += "\r\n";
  return row;
}

}  // namespace kest
