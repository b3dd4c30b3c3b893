#include "eqptool/unit_list.h"

#include <algorithm>
#include <compare>

#include "eqptool/unit_select.h"
#include "equipment/field_names.h"
#include "text/cp437.h"

namespace kest {
namespace {

/// How many cells `text` takes: every character of a name or a value takes one.
std::size_t CellsOf(std::string_view text) {
  std::size_t cells = 0;
  for (std::size_t i = 0; i < text.size(); ++cells) NextUtf8Character(text, i);
  return cells;
}

bool IsText(const UnitColumn& column) {
  return column.kind == ColumnKind::Name || (column.kind == ColumnKind::Shown && column.shown->kind == ShownKind::Label);
}

/// The header of `column`, its words one a line: "Soft Attack" takes the width of "Attack".
std::vector<std::string> HeaderWords(const UnitColumn& column) {
  if (column.kind == ColumnKind::Index) return {"#"};
  const FieldLookup lookup = FindField(column.name);
  // The date's month and year alone have no label of their own.
  std::string_view label = lookup.field && !lookup.field->label.empty() ? lookup.field->label : column.name;
  if (column.kind == ColumnKind::Name) label = "Name";
  std::vector<std::string> words;
  while (!label.empty()) {
    const std::size_t blank = label.find(' ');
    words.emplace_back(label.substr(0, blank));
    label = blank == std::string_view::npos ? std::string_view{} : label.substr(blank + 1);
  }
  return words;
}

/// `text` padded to `width` cells, on the left for a number; the last column is not padded on the right.
std::string Padded(const std::string& text, std::size_t width, bool leftAligned, bool last) {
  const std::string blanks(width - std::min(width, CellsOf(text)), ' ');
  if (!leftAligned) return blanks + text;
  return last ? text : text + blanks;
}

/// Where `a` and `b` stand by `column`.
std::strong_ordering Compare(const UnitTable& table, int a, int b, const UnitColumn& column) {
  if (IsText(column)) {
    return FoldCase(CellText(table, a, column)) <=> FoldCase(CellText(table, b, column));
  }
  if (column.kind == ColumnKind::Index) return a <=> b;
  if (column.kind == ColumnKind::Shown && column.shown->kind == ShownKind::ReleaseDate) {
    const auto date = [&](int unit) {
      const UnitStats& stats = UnitAt(table, unit).Stats;
      return std::pair{ReadSlot(stats, column.shown->second.slot), ReadSlot(stats, column.shown->stored.slot)};
    };
    return date(a) <=> date(b);
  }
  return ColumnNumber(table, a, column) <=> ColumnNumber(table, b, column);
}

/// Columns side by side whose labels end in the same word ("Soft Attack", "Hard Attack"): that word is
/// written once over them all, so that the four attacks take the width of their numbers, not of "Attack".
struct HeaderGroup {
  std::size_t first = 0;
  std::size_t last = 0;
  std::string word;
};

std::vector<HeaderGroup> SharedLastWords(std::vector<std::vector<std::string>>& headers) {
  std::vector<HeaderGroup> groups;
  const auto shares = [&](std::size_t a, std::size_t b) {
    return headers[a].size() > 1 && headers[b].size() > 1 && headers[a].back() == headers[b].back();
  };
  for (std::size_t c = 0; c + 1 < headers.size();) {
    std::size_t end = c;
    while (end + 1 < headers.size() && shares(c, end + 1)) ++end;
    if (end > c) {
      groups.push_back({.first = c, .last = end, .word = headers[c].back()});
      for (std::size_t g = c; g <= end; ++g) headers[g].pop_back();
    }
    c = end + 1;
  }
  return groups;
}

/// The line over the table that names each group, centred in dashes across its columns.
std::string GroupLine(const std::vector<HeaderGroup>& groups, const std::vector<std::size_t>& widths) {
  std::string line;
  std::size_t at = 0;  // where column c starts
  std::size_t c = 0;
  for (const HeaderGroup& group : groups) {
    for (; c < group.first; ++c) at += widths[c] + 1;
    std::size_t span = 0;
    for (std::size_t g = group.first; g <= group.last; ++g) span += widths[g] + (g == group.first ? 0 : 1);
    c = group.last + 1;
    const std::string label = " " + group.word + " ";
    const std::size_t dashes = span - std::min(span, label.size());
    line.resize(at, ' ');
    line += std::string(dashes / 2, '-') + label + std::string(dashes - dashes / 2, '-');
    at += span + 1;
  }
  return line;
}

}  // namespace

std::string WriteUnitList(const UnitTable& table, std::span<const UnitColumn> columns, const std::vector<int>& units) {
  std::vector<std::vector<std::string>> headers;
  std::vector<std::vector<std::string>> cells(units.size());
  std::vector<std::size_t> widths;
  std::size_t headerLines = 1;
  for (const UnitColumn& column : columns) headers.push_back(HeaderWords(column));
  const std::vector<HeaderGroup> groups = SharedLastWords(headers);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const UnitColumn& column = columns[c];
    headerLines = std::max(headerLines, headers[c].size());
    std::size_t width = 0;
    for (const std::string& word : headers[c]) width = std::max(width, CellsOf(word));
    for (std::size_t row = 0; row < units.size(); ++row) {
      std::string cell = CellText(table, units[row], column);
      if (column.kind == ColumnKind::Name) cell = std::string(TrimBlanks(cell));
      width = std::max(width, CellsOf(cell));
      cells[row].push_back(std::move(cell));
    }
    widths.push_back(width);
  }
  std::string text;
  const auto writeLine = [&](const auto& cellOf) {
    std::string line;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      line += (c == 0 ? "" : " ") + Padded(cellOf(c), widths[c], IsText(columns[c]), c + 1 == columns.size());
    }
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + '\n';
  };
  // A group's shared word was sized with the group's columns in mind: it may need them a little wider.
  for (const HeaderGroup& group : groups) {
    std::size_t span = group.last - group.first;
    for (std::size_t g = group.first; g <= group.last; ++g) span += widths[g];
    if (span < group.word.size() + 2) widths[group.last] += group.word.size() + 2 - span;
  }
  if (!groups.empty()) text += GroupLine(groups, widths) + '\n';
  // Headers stand on the table: a label of fewer words starts lower.
  for (std::size_t line = 0; line < headerLines; ++line) {
    writeLine([&](std::size_t c) {
      const std::size_t skip = headerLines - headers[c].size();
      return line < skip ? std::string() : headers[c][line - skip];
    });
  }
  for (std::size_t row = 0; row < units.size(); ++row) writeLine([&](std::size_t c) { return cells[row][c]; });
  return text;
}

void SortUnits(const UnitTable& table, std::span<const SortKey> keys, std::vector<int>& units) {
  std::ranges::stable_sort(units, [&](int a, int b) {
    for (const SortKey& key : keys) {
      const std::strong_ordering order = Compare(table, a, b, *key.column);
      if (order != 0) return key.descending ? order > 0 : order < 0;
    }
    return false;
  });
}

}  // namespace kest
