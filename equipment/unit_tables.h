// The equipment file's records and the units it holds in memory, with the split
// of a record into a unit and back; where each value lives in a record is the
// field table's (unit_fields.h). Knows nothing of the screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

/// Length of one record in the file, and of a unit's name field.
inline constexpr int kRecordSize = 50;
inline constexpr int kNameLength = 20;

/// Byte offset of record `index` (record 0 is the marker record).
[[nodiscard]] constexpr std::int64_t RecordOffset(int index) { return 2 + std::int64_t{kRecordSize} * index; }

/// One unit's 25 values, in the order of the in-memory record.
struct UnitStats {
  std::int16_t Type = 0;
  std::int16_t SoftAttack = 0;
  std::int16_t HardAttack = 0;
  std::int16_t AirAttack = 0;
  std::int16_t NavalAttack = 0;
  std::int16_t GroundDefense = 0;
  std::int16_t AirDefense = 0;
  std::int16_t CloseDefense = 0;
  std::int16_t TargetType = 0;
  std::int16_t AirStat = 0;
  std::int16_t Initiative = 0;
  std::int16_t Range = 0;
  std::int16_t Spotting = 0;
  std::int16_t StandardLocation = 0;
  std::int16_t MovementType = 0;
  std::int16_t Movement = 0;
  std::int16_t MaximumFuel = 0;
  std::int16_t MaximumAmmo = 0;
  std::int16_t Cost = 0;
  std::int32_t ImageNumber = 0;
  std::int32_t AnimationNumber = 0;
  std::int16_t ReleaseMonth = 0;
  std::int16_t ReleaseYear = 0;
  std::int16_t LastYear = 0;
  std::int16_t AirCapability = 0;

  friend bool operator==(const UnitStats&, const UnitStats&) = default;
};

/// One slot of `UnitStats`. The record mixes 16-bit and 32-bit slots, so
/// exactly one of the two members is set.
struct ValueSlot {
  std::int16_t UnitStats::*narrow = nullptr;
  std::int32_t UnitStats::*wide = nullptr;
};

/// The slot of a 16-bit value.
[[nodiscard]] constexpr ValueSlot Slot(std::int16_t UnitStats::*member) { return {.narrow = member}; }
/// The slot of a 32-bit value (Image and Animation Number).
[[nodiscard]] constexpr ValueSlot Slot(std::int32_t UnitStats::*member) { return {.wide = member}; }

/// True when two slots name the same value.
[[nodiscard]] constexpr bool SameSlot(ValueSlot a, ValueSlot b) { return a.narrow == b.narrow && a.wide == b.wide; }

/// Largest value the file's bytes keep for the slot: one byte, or two for the 32-bit slots.
[[nodiscard]] constexpr std::int32_t SlotMaximum(ValueSlot slot) { return slot.wide != nullptr ? 65535 : 255; }

/// The slot's value as a plain number.
[[nodiscard]] inline std::int32_t ReadSlot(const UnitStats& stats, ValueSlot slot) {
  return slot.wide != nullptr ? stats.*slot.wide : stats.*slot.narrow;
}

/// Stores `value` into the slot; callers keep it within 0 to SlotMaximum.
inline void WriteSlot(UnitStats& stats, ValueSlot slot, std::int32_t value) {
  if (slot.wide != nullptr) {
    stats.*slot.wide = value;
  } else {
    stats.*slot.narrow = static_cast<std::int16_t>(value);
  }
}

/// The lowest and highest of a value's range.
struct ValueRange {
  std::int32_t lowest = 0;
  std::int32_t highest = 255;
};

/// Where one value lives in a 50-byte record.
struct RecordField {
  std::string_view name;  ///< the stored column name, as `UnitStats` spells it
  int offset = 0;         ///< 0-based offset within the record
  int size = 0;           ///< 1 (unsigned byte) or 2 (unsigned 16-bit little-endian); 0: no value
  ValueSlot slot;         ///< where the value is held
  ValueRange range = {};  ///< what the editor's prompt steps through and takes (typed, a 32-bit slot takes all it holds)
};

using RawRecord = std::array<char, kRecordSize>;

/// One unit: what the file's record holds, split into the name, the 25 values
/// and the bytes that are kept but never shown, edited or copied.
struct Unit {
  std::string Name;  ///< 20 characters, NUL-filled
  UnitStats Stats;
  // Named by their offsets in the record, counted from 0 as every offset here is.
  std::uint8_t ByteAt30 = 0;  ///< the record's byte at offset 30, as read
  std::uint8_t ByteAt39 = 0;  ///< the record's byte at offset 39, as read
  std::uint8_t ByteAt40 = 0;  ///< the record's byte at offset 40, as read

  friend bool operator==(const Unit&, const Unit&) = default;
};

/// Where one of the kept bytes lives in a record and in a `Unit`.
struct RawByteField {
  std::string_view name;  ///< its column in CSV, JSON and the merge, as stored files and scripts name it
  int offset;             ///< 0-based offset within the record
  std::uint8_t Unit::*byte;
};

/// The three bytes that are kept but never shown, edited or copied.
inline constexpr RawByteField kRawByteFields[] = {
    {.name = "RawByte31", .offset = 30, .byte = &Unit::ByteAt30},
    {.name = "RawByte40", .offset = 39, .byte = &Unit::ByteAt39},
    {.name = "RawByte41", .offset = 40, .byte = &Unit::ByteAt40},
};

/// The units of one file, in file order.
struct UnitTable {
  std::vector<Unit> Units;  ///< Units[0] is unit 1; reach a unit by its number through UnitAt
};

/// How many units the table holds: the file's count word less the marker record.
[[nodiscard]] inline int UnitCount(const UnitTable& table) { return static_cast<int>(table.Units.size()); }
/// The file's count word: the units and the marker record.
[[nodiscard]] inline int RecordCount(const UnitTable& table) { return UnitCount(table) + 1; }

/// Unit `unit`, numbered 1 to UnitCount as the screens and the file number them.
[[nodiscard]] inline Unit& UnitAt(UnitTable& table, int unit) { return table.Units[static_cast<std::size_t>(unit - 1)]; }
/// Unit `unit`, numbered 1 to UnitCount, to read.
[[nodiscard]] inline const Unit& UnitAt(const UnitTable& table, int unit) {
  return table.Units[static_cast<std::size_t>(unit - 1)];
}

/// Creates units 1 to `recordCount - 1` with empty names and all values 0.
[[nodiscard]] UnitTable CreateUnitTable(int recordCount);

/// Removes the NULs at the end of `text`; blanks and inner NULs stay.
void StripTrailingNuls(std::string& text);
/// Fills `name` with NULs up to 20 characters; longer names are left alone.
void PadNameWithNuls(std::string& name);

/// Splits one 50-byte record into a unit.
[[nodiscard]] Unit SplitRecord(const RawRecord& record);
/// Builds the 50-byte record of a unit.
[[nodiscard]] RawRecord BuildRecord(const Unit& unit);
/// Records 1 to UnitCount, 50 bytes each, as the file holds them after the marker record.
[[nodiscard]] std::string RecordBytes(const UnitTable& table);

}  // namespace kest
