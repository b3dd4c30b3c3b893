#include "eqptool/unit_json.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

namespace kest {
namespace {

using Json = nlohmann::ordered_json;

/// Walks the input's pieces for the JSON parser and counts the lines it has passed, so that a row can
/// say on which line its object starts. Every copy shares the one place in the buffer, as an input
/// iterator may; one without a buffer is the end.
struct PieceIterator {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  PieceBuffer* buffer = nullptr;
  // A pointer, so that copies of the iterator advance the one counter RowCollector reads.
  int* line = nullptr;

  reference operator*() const { return buffer->text[buffer->at]; }
  PieceIterator& operator++() {
    if (buffer->text[buffer->at] == '\n') ++*line;
    ++buffer->at;
    return *this;
  }
  PieceIterator operator++(int) {
    PieceIterator before = *this;
    ++*this;
    return before;
  }
  /// True when the input has nothing more, reading its next piece when the last is used up.
  [[nodiscard]] bool AtEnd() const {
    if (buffer == nullptr) return true;
    while (buffer->at >= buffer->text.size()) {
      if (!ReadMore(*buffer)) return true;
    }
    return false;
  }
  friend bool operator==(const PieceIterator& a, const PieceIterator& b) { return a.AtEnd() == b.AtEnd(); }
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
               const int& line, InputRows& input, const RowTaker& take)
      : name_(name), columns_(columns), rowDepth_(lines ? 0 : 1), ignoreUnknown_(ignoreUnknown), line_(line),
        input_(input), take_(take) {}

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
      // The row's room is kept from one row to the next.
      row_.where = std::string(name_) + ':' + std::to_string(line_);
      row_.cells.clear();
      keys_.assign(columns_.size(), false);
      keyCount_ = 0;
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
    take_(row_);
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
    const auto where = [&] { return row_.where + ": column " + key_ + ": "; };
    const UnitColumn* column = ColumnOfKey();
    if (!column && ignoreUnknown_ && IsForeignColumn(key_)) {
      if (unknown_.insert(key_).second) input_.skipped.push_back(key_);
    } else if (!column) {
      // A misspelt key is said once, not once for every unit.
      if (unknown_.insert(key_).second) input_.problems.push_back(where() + UnknownColumnProblem(columns_, key_));
      input_.otherForm = input_.otherForm || IsColumnOfOtherForm(columns_, key_);
    } else if (TakeKey(*column)) {
      input_.problems.push_back(where() + "appears more than once");
    } else if (!usable) {
      input_.problems.push_back(where() + (refusal.empty() ? text + " is neither a number nor a text" : refusal));
    } else {
      row_.cells.push_back({.column = column, .text = text, .bare = number});
    }
    return true;
  }

  /// The column the current key names: most often the one the same place in the row before named.
  const UnitColumn* ColumnOfKey() {
    const std::size_t place = keyCount_++;
    if (place < columnAt_.size() && columnAt_[place] && columnAt_[place]->name == key_) return columnAt_[place];
    const UnitColumn* column = FindUnitColumn(columns_, key_);
    if (place >= columnAt_.size()) columnAt_.resize(place + 1);
    columnAt_[place] = column;
    return column;
  }

  /// Notes that the row has `column`; true when it had it already.
  bool TakeKey(const UnitColumn& column) {
    const auto at = static_cast<std::size_t>(&column - columns_.data());
    if (at >= keys_.size()) return false;
    const bool had = keys_[at];
    keys_[at] = true;
    return had;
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
  const RowTaker& take_;
  int depth_ = 0;
  InputRow row_;
  std::string key_;
  std::vector<bool> keys_;  // the columns of the row so far, each once whatever its spelling, by place in `columns_`
  std::vector<const UnitColumn*> columnAt_;  // the column each key of the last row named, in its order
  std::size_t keyCount_ = 0;  // the keys of the row so far
  std::set<std::string> unknown_;
};

/// Parses what `buffer` gives, which starts on line `firstLine`, for `collector`; false when it is not rows of values.
bool ParseRows(PieceBuffer& buffer, int firstLine, RowCollector& collector, int& line) {
  line = firstLine;
  return Json::sax_parse(PieceIterator{.buffer = &buffer, .line = &line}, PieceIterator{}, &collector);
}

Json CellJson(const UnitTable& table, int unit, const UnitColumn& column) {
  switch (column.kind) {
    case ColumnKind::Index:
      return unit;
    case ColumnKind::Name:
      return CellText(table, unit, column);
    case ColumnKind::Shown:
      // A shown number leaves the switch for ColumnNumber and stays a JSON number; other shown
      // kinds become strings.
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
    // Without an indent, dump() writes no line breaks and escapes those inside strings, so an
    // object keeps to one line.
    text += object.dump();
    text += lines || i + 1 == units.size() ? "\n" : ",\n";
  }
  if (!lines) text += "]\n";
  return text;
}

void ReadJsonRows(TextSource& text, std::string_view name, std::span<const UnitColumn> columns, bool lines,
                  bool ignoreUnknown, InputRows& found, const RowTaker& take) {
  int line = 1;
  RowCollector collector(name, columns, lines, ignoreUnknown, line, found, take);
  PieceBuffer buffer{.source = text};
  SkipByteOrderMark(buffer);
  if (!lines) {
    IgnoreResult(ParseRows(buffer, 1, collector, line), "a text that is no rows has said so in its problems");
    return;
  }
  for (int lineNumber = 1; ; ++lineNumber) {
    std::size_t end = buffer.text.find('\n', buffer.at);
    while (end == std::string::npos && !buffer.ended) {
      // What is left is searched again after the next pieces: ReadMore keeps only it, at the front.
      IgnoreResult(ReadMore(buffer), "the end of the input ends the last line");
      end = buffer.text.find('\n', buffer.at);
    }
    if (buffer.at >= buffer.text.size() && buffer.ended) return;
    const std::string_view one = std::string_view(buffer.text).substr(buffer.at, end - buffer.at);
    buffer.at = end == std::string::npos ? buffer.text.size() : end + 1;
    if (one.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    // A line is parsed where it lies: it holds no line end to count.
    line = lineNumber;
    if (!Json::sax_parse(one.data(), one.data() + one.size(), &collector)) return;
  }
}

InputRows ReadJsonRows(std::string_view text, std::string_view name, std::span<const UnitColumn> columns, bool lines,
                       bool ignoreUnknown) {
  return ReadAllRows(lines ? ReadJsonLines : ReadJsonArray, text, name, columns, ignoreUnknown);
}

void ReadJsonArray(TextSource& text, std::string_view name, std::span<const UnitColumn> columns, bool ignoreUnknown,
                   InputRows& found, const RowTaker& take) {
  ReadJsonRows(text, name, columns, false, ignoreUnknown, found, take);
}

void ReadJsonLines(TextSource& text, std::string_view name, std::span<const UnitColumn> columns, bool ignoreUnknown,
                   InputRows& found, const RowTaker& take) {
  ReadJsonRows(text, name, columns, true, ignoreUnknown, found, take);
}

}  // namespace kest
