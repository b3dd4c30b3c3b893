#include "equipment/unit_tables.h"

#include <algorithm>
#include <cstring>

namespace kest {

UnitTable CreateUnitTable(std::int16_t recordCount) {
  UnitTable table;
  table.RecordCount = recordCount;
  table.UnitCount = static_cast<std::int16_t>(recordCount - 1);
  const auto size = static_cast<std::size_t>(std::max<int>(recordCount, 1));
  table.UnitNames.assign(size, std::string());
  table.UnitStatsTable.assign(size, UnitStats{});
  table.RawRecords.assign(size, RawRecord{});
  table.RawByte31.assign(size, 0);
  table.RawByte40.assign(size, 0);
  table.RawByte41.assign(size, 0);
  return table;
}

void StripTrailingNuls(std::string& text) {
  while (!text.empty() && text.back() == '\0') text.pop_back();
}

void PadNameWithNuls(std::string& name) {
  if (name.size() < kNameLength) name.resize(kNameLength, '\0');
}

namespace {

unsigned Byte(const RawRecord& record, int offset) { return static_cast<unsigned char>(record[offset]); }

}  // namespace

void SplitRecord(UnitTable& table, int index, const RawRecord& record) {
  table.RawRecords[index] = record;
  table.UnitNames[index].assign(record.data(), kNameLength);
  UnitStats& stats = table.UnitStatsTable[index];
  for (const RecordField& field : kRecordFields) {
    std::int32_t value = Byte(record, field.offset);
    if (field.size == 2) value |= static_cast<std::int32_t>(Byte(record, field.offset + 1) << 8);
    WriteSlot(stats, field.slot, value);
  }
  table.RawByte31[index] = static_cast<std::int16_t>(Byte(record, kRawByte31Offset));
  table.RawByte40[index] = static_cast<std::int16_t>(Byte(record, kRawByte40Offset));
  table.RawByte41[index] = static_cast<std::int16_t>(Byte(record, kRawByte41Offset));
}

RawRecord BuildRecord(const UnitTable& table, int index) {
  RawRecord record{};
  const std::string& name = table.UnitNames[index];
  // Cut to 20 and NUL-filled: an empty name from a never-filled clipboard becomes 20 NULs.
  std::memcpy(record.data(), name.data(), std::min<std::size_t>(name.size(), kNameLength));
  const UnitStats& stats = table.UnitStatsTable[index];
  for (const RecordField& field : kRecordFields) {
    // Only the low bytes are kept, so a record is always exactly 50 bytes; the
    // editor never leaves a value outside what its bytes can hold.
    const auto value = static_cast<std::uint32_t>(ReadSlot(stats, field.slot));
    record[field.offset] = static_cast<char>(value & 0xFF);
    if (field.size == 2) record[field.offset + 1] = static_cast<char>((value >> 8) & 0xFF);
  }
  record[kRawByte31Offset] = static_cast<char>(table.RawByte31[index] & 0xFF);
  record[kRawByte40Offset] = static_cast<char>(table.RawByte40[index] & 0xFF);
  record[kRawByte41Offset] = static_cast<char>(table.RawByte41[index] & 0xFF);
  return record;
}

}  // namespace kest
