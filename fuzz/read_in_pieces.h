// What both import fuzzers check: a text read a few bytes at a time imports as it does read at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "eqptool/import_units.h"
#include "equipment/unit_tables.h"

/// The piece size, 1 to 7 bytes, that the input's last byte picks.
inline std::size_t PieceSizeOf(const std::uint8_t* data, std::size_t size) {
  return 1 + (size > 0 ? data[size - 1] % 7 : 0);
}

/// Aborts unless `text`, read by `read` `piece` bytes at a time, imports into `table` as `whole` says it does.
inline void CheckReadInPieces(const kest::UnitTable& table, std::string_view text, std::string_view name,
                              kest::RowReader read, bool shown, std::size_t piece, const kest::ImportCheck& whole) {
  kest::TextSource pieces{.name = std::string(name), .text = text, .pieceSize = piece};
  const kest::ImportCheck inPieces = kest::CheckImport(table, pieces, name, read, shown);
  if (inPieces.problems != whole.problems || inPieces.changedUnits != whole.changedUnits ||
      kest::RecordBytes(inPieces.edited) != kest::RecordBytes(whole.edited)) {
    std::abort();
  }
}
