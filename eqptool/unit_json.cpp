#include "eqptool/unit_json.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

namespace kest {
namespace {

using Json = nlohmann::ordered_json;

/// Walks the text for the JSON parser and counts the lines it has passed, so that
/// a row can say on which line its object starts.
struct LineCountingIterator {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  const char* at = nullptr;
  int* line = nullptr;

  reference operator*() const { return *at; }
  LineCountingIterator& operator++() {
    if (*at == '\n') ++*line;
    ++at;
    return *this;
  }
  LineCountingIterator operator++(int) {
    LineCountingIterator before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const LineCountingIterator& a, const LineCountingIterator& b) { return a.at == b.at; }
};

/// Turns the parser's events into rows: an object at `rowDepth` is a row, its members cells.
class RowCollector {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  RowCollector(std::string_view name, std::span<const UnitColumn> columns, bool lines, bool ignoreUnknown,
               const int& line, InputRows& input)
      : name_(name), columns_(columns), rowDepth_(lines ? 0 : 1), ignoreUnknown_(ignoreUnknown), line_(line),
        input_(input) {}

  bool null() { return Value("null", false); }
  bool boolean(bool value) {
    return Value(value ? "true" : "false", false,
                 std::string(value ? "true" : "false") + " is a truth value, not a number of the file: write " +
                     (value ? "1" : "0"));
  }
  bool number_integer(number_integer_t value) { return Value(std::to_string(value), true, {}, true); }
  bool number_unsigned(number_unsigned_t value) { return Value(std::to_string(value), true, {}, true); }
  bool number_float(number_float_t, const string_t& text) { return Value(text, true, {}, true); }
  bool string(string_t& text) { return Value(text, true); }
  bool binary(binary_t&) { return Value("binary", false); }

  bool start_object(std::size_t) {
    if (depth_ == rowDepth_) {
      row_ = InputRow{.where = std::string(name_) + ':' + std::to_string(line_)};
      keys_.clear();
      ++depth_;
      return true;
    }
    return Structure();
  }
  bool key(string_t& key) {
    key_ = key;
    return true;
  }
  bool end_object() {
    --depth_;
    const bool hasIndex = std::ranges::any_of(row_.cells, [](const InputCell& cell) {
      return cell.column->kind == ColumnKind::Index;
    });
    if (!hasIndex) input_.problems.push_back(row_.where + ": column index: missing; it names the unit of each row");
    input_.rows.push_back(std::move(row_));
    return true;
  }
  bool start_array(std::size_t) {
    if (depth_ == 0 && rowDepth_ == 1) {
      ++depth_;
      return true;
    }
    return Structure();
  }
  bool end_array() {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    // The library's message starts with its own error code and position; the line is ours.
    std::string what = error.what();
    const std::size_t column = what.find(", column ");
    const std::size_t text = column == std::string::npos ? std::string::npos : what.find(": ", column);
    if (text != std::string::npos) what = what.substr(text + 2);
    input_.problems.push_back(Here() + ": not valid JSON: " + what);
    return false;
  }

 private:
  std::string Here() const { return std::string(name_) + ':' + std::to_string(line_); }

  /// A value at row depth is a cell; anywhere else the text is not rows of values. A `number` is
  /// named bare in messages, a text in quotes, as the JSON writes them.
  bool Value(const std::string& text, bool usable, const std::string& refusal = {}, bool number = false) {
    if (depth_ != rowDepth_ + 1) return Structure();
    const std::string where = row_.where + ": column " + key_ + ": ";
    const UnitColumn* column = FindUnitColumn(columns_, key_);
    if (!column && ignoreUnknown_ && IsForeignColumn(key_)) {
      if (unknown_.insert(key_).second) input_.skipped.push_back(key_);
    } else if (!column) {
      // A misspelt key is said once, not once for every unit.
      if (unknown_.insert(key_).second) input_.problems.push_back(where + UnknownColumnProblem(columns_, key_));
      input_.otherForm = input_.otherForm || IsColumnOfOtherForm(columns_, key_);
    } else if (!keys_.insert(column).second) {
      input_.problems.push_back(where + "appears more than once");
    } else if (!usable) {
      input_.problems.push_back(where + (refusal.empty() ? text + " is neither a number nor a text" : refusal));
    } else {
      row_.cells.push_back({.column = column, .text = text, .bare = number});
    }
    return true;
  }

  bool Structure() {
    input_.problems.push_back(Here() + (depth_ == rowDepth_ + 1 ? ": column " + key_ + ": a value must be a number or a text"
                                        : rowDepth_ == 1 ? ": the JSON text must be one array of objects, one object a unit"
                                                         : ": each line must be one object, one object a unit"));
    return false;
  }

  std::string_view name_;
  std::span<const UnitColumn> columns_;
  int rowDepth_;
  bool ignoreUnknown_;
  const int& line_;
  InputRows& input_;
  int depth_ = 0;
  InputRow row_;
  std::string key_;
  std::set<const UnitColumn*> keys_;  // the columns of the row so far, each once whatever its spelling
  std::set<std::string> unknown_;
};

/// Parses `text`, which starts on line `firstLine`, for `collector`; false when it is not rows of values.
bool ParseRows(std::string_view text, int firstLine, RowCollector& collector, int& line) {
  line = firstLine;
  LineCountingIterator first{.at = text.data(), .line = &line};
  LineCountingIterator last{.at = text.data() + text.size(), .line = &line};
  return Json::sax_parse(first, last, &collector);
}

Json CellJson(const UnitTable& table, int unit, const UnitColumn& column) {
  switch (column.kind) {
    case ColumnKind::Index:
      return unit;
    case ColumnKind::Name:
      return CellText(table, unit, column);
    case ColumnKind::Shown:
      if (column.shown->kind != ShownKind::Number) return CellText(table, unit, column);
      break;
    case ColumnKind::Value:
    case ColumnKind::RawByte:
      break;
  }
  return ColumnNumber(table, unit, column);
}

}  // namespace

std::string ExportJson(const UnitTable& table, std::span<const UnitColumn> columns, const std::vector<int>& units,
                       bool lines) {
  std::string text = lines ? "" : "[\n";
  for (std::size_t i = 0; i < units.size(); ++i) {
    Json object = Json::object();
    for (const UnitColumn& column : columns) object[std::string(column.name)] = CellJson(table, units[i], column);
    text += object.dump();
    text += lines || i + 1 == units.size() ? "\n" : ",\n";
  }
  if (!lines) text += "]\n";
  return text;
}

InputRows ReadJsonRows(std::string_view text, std::string_view name, std::span<const UnitColumn> columns,
                       bool lines, bool ignoreUnknown) {
  InputRows input;
  int line = 1;
  RowCollector collector(name, columns, lines, ignoreUnknown, line, input);
  if (!lines) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    ParseRows(text, 1, collector, line);
    return input;
  }
  int lineNumber = 0;
  bool rows = true;
  while (!text.empty() && rows) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    std::string_view one = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (lineNumber == 1 && one.starts_with("\xEF\xBB\xBF")) one.remove_prefix(3);
    if (one.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    rows = ParseRows(one, lineNumber, collector, line);
  }
  return input;
}

}  // namespace kest
