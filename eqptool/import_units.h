// Checking rows of values (from a CSV, a JSON text or the command line) against
// the unit tables before anything is written.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "eqptool/text_source.h"
#include "eqptool/unit_csv.h"
#include "equipment/unit_tables.h"

namespace kest {

/// One cell of an input row: its column and its text.
struct InputCell {
  const UnitColumn* column = nullptr;
  std::string text;
  bool bare = false;  ///< a number of a JSON text: named without quotes in messages, as the JSON writes it
};

/// One unit's row: where it comes from ("IN.csv:LINE") and its cells, index included.
struct InputRow {
  std::string where;
  std::vector<InputCell> cells;
};

/// What a reader made of its text: the rows (when collected whole), or the problems that stop it.
struct InputRows {
  std::vector<InputRow> rows;
  std::vector<std::string> problems;
  bool unreadable = false;  ///< broken quoting stopped the text: only `problems` is said, no row is checked
  bool otherForm = false;  ///< a column of the other form (stored or shown) was named: rows are not checked
  std::vector<std::string> skipped;  ///< columns the file has nothing for, left out as asked
};

/// What an import would do: the problems found, or the tables with every row applied.
struct ImportCheck {
  std::vector<std::string> problems;  ///< each "WHERE: column NAME: what is wrong"
  UnitTable edited;                   ///< the tables with the rows applied (only meaningful without problems)
  std::vector<int> changedUnits;      ///< units whose record bytes differ from the file's
  std::vector<std::string> skipped;   ///< columns left out, which no form of the file has
};

/// Takes each row as a reader finds it; the row is the reader's again once it returns.
using RowTaker = std::function<void(const InputRow& row)>;

/// Reads the rows of a text in one format as its pieces come, giving each to `take`; what is wrong
/// with the text besides its rows goes into `found`. `ignoreUnknown` as for ReadCsvRows.
using RowReader = void (*)(TextSource& text, std::string_view name, std::span<const UnitColumn> columns,
                           bool ignoreUnknown, InputRows& found, const RowTaker& take);

/// Reads a CSV text whose header names columns of `columns`, a row at a time; the separator is found
/// from the header. With `ignoreUnknown`, columns that no form of the file has are left out and listed
/// instead of refused.
void ReadCsvRows(TextSource& text, std::string_view name, std::span<const UnitColumn> columns, bool ignoreUnknown,
                 InputRows& found, const RowTaker& take);

/// Every row `read` finds in `text`, collected; no row when the text is unreadable.
[[nodiscard]] InputRows ReadAllRows(RowReader read, std::string_view text, std::string_view name,
                                    std::span<const UnitColumn> columns, bool ignoreUnknown = false);

/// The rows of a CSV text whose header names columns of `columns`, collected, as the reader above reads them.
[[nodiscard]] InputRows ReadCsvRows(std::string_view text, std::string_view name, std::span<const UnitColumn> columns,
                                    bool ignoreUnknown = false);

/// The units whose record bytes differ between `table` and `edited`, which has as many units, in order.
[[nodiscard]] std::vector<int> ChangedUnits(const UnitTable& table, const UnitTable& edited);

/// Applies `input`'s rows to a copy of `table`, checking every cell; problems the reader found come first.
[[nodiscard]] ImportCheck CheckRows(const UnitTable& table, const InputRows& input);

/// Reads `text` (named `name` in messages) with `read` in the columns of `ColumnsOf(shown)`, checking
/// and applying each row to a copy of `table` as it comes; `ignoreUnknown` as for ReadCsvRows. When the
/// input fails part-way (`text.failure`), what was found so far is given.
[[nodiscard]] ImportCheck CheckImport(const UnitTable& table, TextSource& text, std::string_view name, RowReader read,
                                      bool shown = false, bool ignoreUnknown = false);

/// CheckImport of a text in memory.
[[nodiscard]] ImportCheck CheckImport(const UnitTable& table, std::string_view text, std::string_view name,
                                      RowReader read = ReadCsvRows, bool shown = false, bool ignoreUnknown = false);

}  // namespace kest
