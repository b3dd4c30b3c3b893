/*
 * Keeps one table of formats and answers lookups, detection and message wording from it. A null
 * reader marks a format as written only, and Takes applies that test for both the lookup and the
 * lists of names, so what is accepted and what is offered agree. The functions take the formats as
 * a span, so they work on a table other than the built-in one too.
 */
#include "eqptool/text_formats.h"

#include <algorithm>

#include "eqptool/unit_json.h"
#include "eqptool/unit_list.h"

namespace kest {
namespace {

// The two JSON writers differ only in ExportJson's last argument; the wrappers give it the
// signature that UnitWriter requires.
std::string WriteJsonArray(const UnitTable& table, std::span<const UnitColumn> columns, const std::vector<int>& units) {
  return ExportJson(table, columns, units, false);
}
std::string WriteJsonLines(const UnitTable& table, std::span<const UnitColumn> columns, const std::vector<int>& units) {
  return ExportJson(table, columns, units, true);
}
// clang-format off
constexpr TextFormat kTextFormats[] = {
    {.name = "csv",                              .ending = ".csv",                 .write = ExportCsv,      .read = ReadCsvRows},
    {.name = "json",  .help = "one array",        .ending = ".json",  .opens = "[", .write = WriteJsonArray, .read = ReadJsonArray},
    {.name = "jsonl", .help = "one object a line", .ending = ".jsonl", .opens = "{", .write = WriteJsonLines, .read = ReadJsonLines},
    {.name = "table", .help = "aligned columns for people", .ending = ".txt", .write = WriteUnitList},
};
// clang-format on

constexpr bool Written(const TextFormat& format) { return format.write != nullptr; }
constexpr bool Read(const TextFormat& format) { return format.read != nullptr; }

// Every format is written; export's default is read back too, and a text that opens as no
// format does is read by exactly one.
static_assert(std::ranges::all_of(kTextFormats, Written) && Read(kTextFormats[0]));
// DetectTextFormat falls back on the one readable format with empty `opens`; a second such row
// would never be detected.
static_assert(std::ranges::count_if(kTextFormats, [](const TextFormat& format) {
                return Read(format) && format.opens.empty();
              }) == 1);

bool Takes(const TextFormat& format, bool reading) { return reading ? Read(format) : Written(format); }

}  // namespace

std::span<const TextFormat> TextFormats() { return kTextFormats; }

// The pointer leads into `formats` itself, so it is good only as long as that table is.
const TextFormat* FindTextFormat(std::string_view name, bool reading, std::span<const TextFormat> formats) {
  const auto found = std::ranges::find(formats, name, &TextFormat::name);
  return found != formats.end() && Takes(*found, reading) ? &*found : nullptr;
}

const TextFormat& DetectTextFormat(std::string_view text, std::span<const TextFormat> formats) {
  const std::optional<char> first = FirstCharacter(text);
  const TextFormat* other = nullptr;
  // A format without `opens` is remembered, not returned at once: csv stands first in the table,
  // and json and jsonl must still get their chance. Text starting with "[" returns json; empty
  // text has no first character and ends at csv.
  for (const TextFormat& format : formats) {
    if (!Read(format)) continue;
    if (first && format.opens.find(*first) != std::string_view::npos) return format;
    if (format.opens.empty() && !other) other = &format;
  }
  // The front row serves only a table with no such fallback, so `formats` must not be empty.
  return other ? *other : formats.front();
}

std::string FormatNames(bool reading, bool described, std::span<const TextFormat> formats) {
  std::vector<std::string> names;
  for (const TextFormat& format : formats) {
    if (!Takes(format, reading)) continue;
    names.emplace_back(format.name);
    if (described && !format.help.empty()) names.back() += " (" + std::string(format.help) + ')';
  }
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last name is joined by " or ", those between by a comma: "csv, json or jsonl". A single
    // name stands alone.
    list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  }
  return list;
}

// Meant for a name FindTextFormat has refused with the same `reading`. Looking it up again as a
// written format tells the two refusals apart: "table" on reading is known but has no reader.
std::string FormatProblem(std::string_view name, bool reading, std::span<const TextFormat> formats) {
  const std::string quoted = '"' + std::string(name) + '"';
  const bool written = FindTextFormat(name, false, formats) != nullptr;
  return (written ? "format " + quoted + " is written, not read" : "unknown format " + quoted) + ": " +
         FormatNames(reading, false, formats);
}

}  // namespace kest
