// A small reader and writer for comma-separated values as RFC 4180 has them:
// quoted fields, doubled quotes, CRLF or LF line ends and line ends inside
// quoted fields. A UTF-8 byte order mark at the very start is skipped.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "eqptool/text_source.h"

namespace kest {

/// One row of a CSV text and the line on which it starts (counted from 1).
struct CsvRecord {
  int line = 0;
  std::vector<std::string> fields;
};

/// The rows of a CSV text, or where and why reading it stopped.
struct CsvParse {
  std::vector<CsvRecord> records;
  int errorLine = 0;   ///< 0 when the whole text was read
  std::string error;   ///< what is wrong at `errorLine`
};

/// Reads every row of `text`, its fields split at `separator`. Empty lines outside quotes are skipped.
[[nodiscard]] CsvParse ParseCsv(std::string_view text, char separator = ',');

/// Reads the records of a CSV text one at a time, as the pieces of its input come.
struct CsvStream {
  PieceBuffer buffer;
  char separator = ',';  ///< found from the header when the first record is read
  int line = 1;
  bool started = false;
  int errorLine = 0;     ///< 0 unless reading stopped at broken quoting
  std::string error;     ///< what is wrong at `errorLine`
};

/// Reads the next record into `record`, its fields replaced; false at the end of the text, or at broken
/// quoting (`error`), or when the input failed (its source's `failure`).
[[nodiscard]] bool NextCsvRecord(CsvStream& stream, CsvRecord& record);

/// The separator of a CSV text whose header has more than one column: the first
/// comma, semicolon or tab of its first line (outside quotes); a comma when there is none.
[[nodiscard]] char DetectSeparator(std::string_view text);

/// One row as CSV, quoted where needed, ended by CRLF.
[[nodiscard]] std::string FormatCsvRecord(std::span<const std::string> fields);

}  // namespace kest
