// Arbitrary text through the CSV reader and the import checks. Whatever reads
// must write back and read again to the same rows, whatever imports must export
// and import again without a change, and a text read in pieces reads as one.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "eqptool/csv.h"
#include "eqptool/import_units.h"
#include "eqptool/unit_csv.h"
#include "fuzz/read_in_pieces.h"
#include "tools/demo_file.h"

namespace {

kest::UnitTable SmallTable() { return kest::MakeDemoTable({.unitCount = 4}); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const kest::CsvParse parse = kest::ParseCsv(text);
  if (parse.error.empty()) {
    std::string written;
    for (const kest::CsvRecord& record : parse.records) written += kest::FormatCsvRecord(record.fields);
    const kest::CsvParse again = kest::ParseCsv(written);
    if (!again.error.empty() || again.records.size() != parse.records.size()) std::abort();
    for (std::size_t i = 0; i < parse.records.size(); ++i) {
      if (again.records[i].fields != parse.records[i].fields) std::abort();
    }
  } else if (parse.errorLine < 1) {
    std::abort();
  }

  static const kest::UnitTable table = SmallTable();
  const std::size_t piece = PieceSizeOf(data, size);
  for (const bool shown : {false, true}) {
    const kest::ImportCheck check = kest::CheckImport(table, text, "fuzz.csv", kest::ReadCsvRows, shown);
    CheckReadInPieces(table, text, "fuzz.csv", kest::ReadCsvRows, shown, piece, check);
    if (!check.problems.empty()) continue;
    const std::string again = kest::ExportCsv(check.edited, kest::ColumnsOf(shown), kest::AllUnits(check.edited));
    const kest::ImportCheck back = kest::CheckImport(check.edited, again, "fuzz.csv", kest::ReadCsvRows, shown);
    if (!back.problems.empty() || !back.changedUnits.empty()) std::abort();
  }
  return 0;
}
