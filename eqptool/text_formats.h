// The text formats eqptool writes units in and reads them back from, one row each:
// --format, its help and its refusals, import's detection and the bash completion
// all read the one table.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "eqptool/import_units.h"
#include "eqptool/unit_csv.h"

namespace kest {

/// Writes `units` of `table` in `columns`, as one text.
using UnitWriter = std::string (*)(const UnitTable& table, std::span<const UnitColumn> columns,
                                   const std::vector<int>& units);

/// One text format: what --format calls it, how it is told apart, written and read.
struct TextFormat {
  std::string_view name;    ///< the --format value, and the word the completion offers for it
  std::string_view help;    ///< what --format's help adds in brackets; empty for nothing
  std::string_view ending;  ///< the end of its files' names (".csv"), which the completion offers
  std::string_view opens;   ///< the characters that open its text for import; empty: any text no other opens
  UnitWriter write = nullptr;  ///< every format is written
  RowReader read = nullptr;    ///< nullptr for a format that is only written
};

/// Every format; the first is written when --format is not given.
[[nodiscard]] std::span<const TextFormat> TextFormats();

/// The format called `name` among `formats`, or nullptr; with `reading` only one that has a reader.
[[nodiscard]] const TextFormat* FindTextFormat(std::string_view name, bool reading,
                                 std::span<const TextFormat> formats = TextFormats());

/// The format import reads `text` in when --format does not say, by its first character after
/// a byte order mark and blanks: the format that opens so, else the one any other text is.
[[nodiscard]] const TextFormat& DetectTextFormat(std::string_view text, std::span<const TextFormat> formats = TextFormats());

/// The formats a command that reads (`reading`) or writes takes, as "csv, json or jsonl";
/// `described` adds each one's help in brackets.
[[nodiscard]] std::string FormatNames(bool reading, bool described, std::span<const TextFormat> formats = TextFormats());

/// Why --format `name` is refused by a command that reads (`reading`) or writes.
[[nodiscard]] std::string FormatProblem(std::string_view name, bool reading, std::span<const TextFormat> formats = TextFormats());

}  // namespace kest
