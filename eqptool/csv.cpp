#include "eqptool/csv.h"

namespace kest {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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
  while (!cursor.AtEnd() && !cursor.AtLineEnd() && cursor.Peek() != cursor.separator) {
    if (cursor.Peek() == '"') {
      errorLine = cursor.line;
      error = "a quote inside an unquoted field";
      return false;
    }
    field += cursor.Peek();
    ++cursor.at;
  }
  return true;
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
  while (!cursor.AtEnd()) {
    if (cursor.AtLineEnd()) {
      cursor.SkipLineEnd();
      continue;
    }
    CsvRecord record{.line = cursor.line};
    while (true) {
      std::string field;
      const bool read = !cursor.AtEnd() && cursor.Peek() == '"'
                            ? ReadQuotedField(cursor, field, parse.error, parse.errorLine)
                            : ReadPlainField(cursor, field, parse.error, parse.errorLine);
      if (!read) return parse;
      record.fields.push_back(std::move(field));
      if (cursor.AtEnd() || cursor.AtLineEnd()) break;
      ++cursor.at;  // the separator
    }
    if (!cursor.AtEnd()) cursor.SkipLineEnd();
    parse.records.push_back(std::move(record));
  }
  return parse;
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
