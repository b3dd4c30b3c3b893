#include "equipment/unit_tables.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <ostream>
#include <type_traits>
#include <utility>

#include "equipment/unit_fields.h"

namespace kest {

UnitTable CreateUnitTable(int recordCount) {
  return {.Units = std::vector<Unit>(static_cast<std::size_t>(std::max(recordCount - 1, 0)))};
}

void StripTrailingNuls(std::string& text) {
  while (!text.empty() && text.back() == '\0') text.pop_back();
}

void PadNameWithNuls(std::string& name) {
  if (name.size() < kNameLength) name.resize(kNameLength, '\0');
}

std::ostream& operator<<(std::ostream& out, const UnitName& name) { return out << name.View(); }

namespace {

unsigned Byte(const char* record, int offset) { return static_cast<unsigned char>(record[offset]); }

/// The record's values into `stats`, one field of the table after the other: each field is a
/// constant here, so the loop unfolds into plain loads and stores, as a load runs it for every unit.
template <std::size_t... Index>
void SplitValues(const char* record, UnitStats& stats, std::index_sequence<Index...>) {
  const auto split = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
    constexpr RecordField field = kRecordFields[I];
    std::int32_t value = Byte(record, field.offset);
    if constexpr (field.size == 2) value |= static_cast<std::int32_t>(Byte(record, field.offset + 1) << 8);
    if constexpr (field.slot.wide != nullptr) {
      stats.*field.slot.wide = value;
    } else {
      stats.*field.slot.narrow = static_cast<std::int16_t>(value);
    }
  };
  (split(std::integral_constant<std::size_t, Index>{}), ...);
}

}  // namespace

void SplitRecordInto(const char* record, Unit& unit) {
  unit.Name.assign(record, kNameLength);
  SplitValues(record, unit.Stats, std::make_index_sequence<std::size(kRecordFields)>{});
  for (const RawByteField& raw : kRawByteFields) {
    unit.*raw.byte = static_cast<std::uint8_t>(Byte(record, raw.offset));
  }
}

Unit SplitRecord(const RawRecord& record) {
  Unit unit;
  SplitRecordInto(record.data(), unit);
  return unit;
}

RawRecord BuildRecord(const Unit& unit) {
  RawRecord record{};
  // Cut to 20 and NUL-filled: an empty name from a never-filled clipboard becomes 20 NULs.
  std::memcpy(record.data(), unit.Name.data(), std::min<std::size_t>(unit.Name.size(), kNameLength));
  for (const RecordField& field : kRecordFields) {
    // Only the low bytes are kept, so a record is always exactly 50 bytes; the
    // editor never leaves a value outside what its bytes can hold.
    const auto value = static_cast<std::uint32_t>(ReadSlot(unit.Stats, field.slot));
    record[field.offset] = static_cast<char>(value & 0xFF);
    if (field.size == 2) record[field.offset + 1] = static_cast<char>((value >> 8) & 0xFF);
  }
  for (const RawByteField& raw : kRawByteFields) record[raw.offset] = static_cast<char>(unit.*raw.byte);
  return record;
}

std::string RecordBytes(const UnitTable& table) {
  std::string bytes;
  bytes.reserve(table.Units.size() * kRecordSize);
  for (const Unit& unit : table.Units) {
    const RawRecord record = BuildRecord(unit);
    bytes.append(record.data(), kRecordSize);
  }
  return bytes;
}

}  // namespace kest
