// Arbitrary text through the JSON reader and the import checks, as an array and
// as JSON lines, for stored and shown values. Whatever imports must export and
// import again without a change, and a text read in pieces reads as one.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "eqptool/import_units.h"
#include "eqptool/unit_json.h"
#include "fuzz/read_in_pieces.h"
#include "tools/demo_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const kest::UnitTable table = kest::MakeDemoTable({.unitCount = 4});
  const std::size_t piece = PieceSizeOf(data, size);
  for (const bool lines : {false, true}) {
    for (const bool shown : {false, true}) {
      const auto columns = kest::ColumnsOf(shown);
      const kest::InputRows rows = kest::ReadJsonRows(text, "fuzz.json", columns, lines);
      const kest::ImportCheck check = kest::CheckRows(table, rows);
      CheckReadInPieces(table, text, "fuzz.json", lines ? kest::ReadJsonLines : kest::ReadJsonArray, shown, piece,
                        check);
      if (!check.problems.empty()) continue;
      const std::string again = kest::ExportJson(check.edited, columns, kest::AllUnits(check.edited), lines);
      const kest::ImportCheck back = kest::CheckRows(check.edited, kest::ReadJsonRows(again, "fuzz.json", columns, lines));
      if (!back.problems.empty() || !back.changedUnits.empty()) std::abort();
    }
  }
  return 0;
}
