// The equipment file: its layout, the in-memory unit tables, and their reader
// and writer. Knows nothing of the screen.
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
constexpr std::int64_t RecordOffset(int index) { return 2 + std::int64_t{kRecordSize} * index; }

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
constexpr ValueSlot Slot(std::int16_t UnitStats::*member) { return {.narrow = member}; }
/// The slot of a 32-bit value (Image and Animation Number).
constexpr ValueSlot Slot(std::int32_t UnitStats::*member) { return {.wide = member}; }

/// Largest value the file's bytes keep for the slot: one byte, or two for the 32-bit slots.
constexpr std::int32_t SlotMaximum(ValueSlot slot) { return slot.wide != nullptr ? 65535 : 255; }

/// The slot's value as a plain number.
inline std::int32_t ReadSlot(const UnitStats& stats, ValueSlot slot) {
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

/// Where one value lives in a 50-byte record.
struct RecordField {
  std::string_view name;  ///< the form's name of the value, as `UnitStats` spells it
  int offset;             ///< 0-based offset within the record
  int size;               ///< 1 (unsigned byte) or 2 (unsigned 16-bit little-endian)
  ValueSlot slot;         ///< where the value is held
};

/// Every value of a unit record, in record order. Bytes 31, 40 and 41 and the
/// name field are not values; they are kept apart in `UnitTable`.
inline constexpr RecordField kRecordFields[] = {
    {.name = "Type", .offset = 20, .size = 1, .slot = Slot(&UnitStats::Type)},
    {.name = "SoftAttack", .offset = 21, .size = 1, .slot = Slot(&UnitStats::SoftAttack)},
    {.name = "HardAttack", .offset = 22, .size = 1, .slot = Slot(&UnitStats::HardAttack)},
    {.name = "AirAttack", .offset = 23, .size = 1, .slot = Slot(&UnitStats::AirAttack)},
    {.name = "NavalAttack", .offset = 24, .size = 1, .slot = Slot(&UnitStats::NavalAttack)},
    {.name = "GroundDefense", .offset = 25, .size = 1, .slot = Slot(&UnitStats::GroundDefense)},
    {.name = "AirDefense", .offset = 26, .size = 1, .slot = Slot(&UnitStats::AirDefense)},
    {.name = "CloseDefense", .offset = 27, .size = 1, .slot = Slot(&UnitStats::CloseDefense)},
    {.name = "TargetType", .offset = 28, .size = 1, .slot = Slot(&UnitStats::TargetType)},
    {.name = "AirStat", .offset = 29, .size = 1, .slot = Slot(&UnitStats::AirStat)},
    {.name = "Initiative", .offset = 31, .size = 1, .slot = Slot(&UnitStats::Initiative)},
    {.name = "Range", .offset = 32, .size = 1, .slot = Slot(&UnitStats::Range)},
    {.name = "Spotting", .offset = 33, .size = 1, .slot = Slot(&UnitStats::Spotting)},
    {.name = "StandardLocation", .offset = 34, .size = 1, .slot = Slot(&UnitStats::StandardLocation)},
    {.name = "MovementType", .offset = 35, .size = 1, .slot = Slot(&UnitStats::MovementType)},
    {.name = "Movement", .offset = 36, .size = 1, .slot = Slot(&UnitStats::Movement)},
    {.name = "MaximumFuel", .offset = 37, .size = 1, .slot = Slot(&UnitStats::MaximumFuel)},
    {.name = "MaximumAmmo", .offset = 38, .size = 1, .slot = Slot(&UnitStats::MaximumAmmo)},
    {.name = "Cost", .offset = 41, .size = 1, .slot = Slot(&UnitStats::Cost)},
    {.name = "ImageNumber", .offset = 42, .size = 2, .slot = Slot(&UnitStats::ImageNumber)},
    {.name = "AnimationNumber", .offset = 44, .size = 2, .slot = Slot(&UnitStats::AnimationNumber)},
    {.name = "ReleaseMonth", .offset = 46, .size = 1, .slot = Slot(&UnitStats::ReleaseMonth)},
    {.name = "ReleaseYear", .offset = 47, .size = 1, .slot = Slot(&UnitStats::ReleaseYear)},
    {.name = "LastYear", .offset = 48, .size = 1, .slot = Slot(&UnitStats::LastYear)},
    {.name = "AirCapability", .offset = 49, .size = 1, .slot = Slot(&UnitStats::AirCapability)},
};
static_assert(std::size(kRecordFields) == 25);

/// Offsets of the three bytes that are kept but never shown, edited or copied.
inline constexpr int kRawByte31Offset = 30;
inline constexpr int kRawByte40Offset = 39;
inline constexpr int kRawByte41Offset = 40;

using RawRecord = std::array<char, kRecordSize>;

/// The parallel per-unit tables, indexed 1 to `UnitCount`; index 0 is not used.
struct UnitTable {
  std::int16_t RecordCount = 0;  ///< the file's count word
  std::int16_t UnitCount = 0;    ///< RecordCount - 1
  std::vector<std::string> UnitNames;
  std::vector<UnitStats> UnitStatsTable;
  std::vector<RawRecord> RawRecords;
  std::vector<std::int16_t> RawByte31;
  std::vector<std::int16_t> RawByte40;
  std::vector<std::int16_t> RawByte41;
};

/// Creates tables for indices 0 to `recordCount - 1` with empty names and all values 0.
UnitTable CreateUnitTable(std::int16_t recordCount);

/// Removes the NULs at the end of `text`; blanks and inner NULs stay.
void StripTrailingNuls(std::string& text);
/// Fills `name` with NULs up to 20 characters; longer names are left alone.
void PadNameWithNuls(std::string& name);

/// Splits one 50-byte record into unit `index` of the tables.
void SplitRecord(UnitTable& table, int index, const RawRecord& record);
/// Builds the 50-byte record of unit `index` from the tables.
RawRecord BuildRecord(const UnitTable& table, int index);

}  // namespace kest
