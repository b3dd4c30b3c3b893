// The equipment file's records and the units it holds in memory, with the split
// of a record into a unit and back; where each value lives in a record is the
// field table's (unit_fields.h). Knows nothing of the screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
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

  [[nodiscard]] friend bool operator==(const UnitStats&, const UnitStats&) = default;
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

/// A unit's name field as the units hold it: up to 20 bytes kept in place, so that a table of
/// units makes no allocation per unit. Reads as a string view; a longer text is cut to 20.
class UnitName {
 public:
  UnitName() = default;
  /// The first 20 bytes of `text`.
  UnitName(std::string_view text) { assign(text.data(), text.size()); }
  /// The first 20 bytes of `text`, inner NULs included.
  UnitName(const std::string& text) : UnitName(std::string_view(text)) {}
  /// The first 20 characters of `text`.
  UnitName(const char* text) : UnitName(std::string_view(text)) {}

  /// Holds the first 20 of the `size` bytes at `text`.
  UnitName& assign(const char* text, std::size_t size) {
    size_ = static_cast<std::uint8_t>(size < kNameLength ? size : kNameLength);
    std::char_traits<char>::copy(bytes_.data(), text, size_);
    return *this;
  }
  /// The bytes held, `size()` of them.
  [[nodiscard]] const char* data() const { return bytes_.data(); }
  /// How many bytes it holds: 0 to 20.
  [[nodiscard]] std::size_t size() const { return size_; }
  /// True when it holds no bytes, as a clipboard that was never filled.
  [[nodiscard]] bool empty() const { return size_ == 0; }
  /// The bytes as a view, valid while the name is.
  [[nodiscard]] std::string_view View() const { return {bytes_.data(), size_}; }
  /// Read wherever text is, with no copy.
  operator std::string_view() const { return View(); }
  /// A copy of the bytes, for what takes a string.
  operator std::string() const { return std::string(View()); }
  /// A copy of up to `count` bytes from `at`.
  [[nodiscard]] std::string substr(std::size_t at, std::size_t count = std::string::npos) const {
    return std::string(View().substr(at, count));
  }
  /// The first byte from `at` that is not `c`, or std::string::npos.
  [[nodiscard]] std::size_t find_first_not_of(char c, std::size_t at = 0) const {
    return View().find_first_not_of(c, at);
  }
  /// Fills it with NULs up to 20 bytes.
  void PadWithNuls() {
    std::char_traits<char>::assign(bytes_.data() + size_, kNameLength - size_, '\0');
    size_ = kNameLength;
  }

  /// The same bytes, as a string compares.
  [[nodiscard]] friend bool operator==(const UnitName& a, const UnitName& b) { return a.View() == b.View(); }
  /// The same bytes as `b`, a text of any length.
  [[nodiscard]] friend bool operator==(const UnitName& a, std::string_view b) { return a.View() == b; }
  /// The same bytes as `b`, inner NULs included.
  [[nodiscard]] friend bool operator==(const UnitName& a, const std::string& b) { return a.View() == b; }
  /// The same characters as `b`.
  [[nodiscard]] friend bool operator==(const UnitName& a, const char* b) { return a.View() == b; }

 private:
  std::array<char, kNameLength> bytes_{};
  std::uint8_t size_ = 0;
};

/// Prints the name's bytes, as a string prints.
std::ostream& operator<<(std::ostream& out, const UnitName& name);

/// One unit: what the file's record holds, split into the name, the 25 values
/// and the bytes that are kept but never shown, edited or copied.
struct Unit {
  UnitName Name;  ///< 20 characters, NUL-filled
  UnitStats Stats;
  // Named by their offsets in the record, counted from 0 as every offset here is.
  std::uint8_t ByteAt30 = 0;  ///< the record's byte at offset 30, as read
  std::uint8_t ByteAt39 = 0;  ///< the record's byte at offset 39, as read
  std::uint8_t ByteAt40 = 0;  ///< the record's byte at offset 40, as read

  [[nodiscard]] friend bool operator==(const Unit&, const Unit&) = default;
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
/// Fills `name` with NULs up to 20 characters.
inline void PadNameWithNuls(UnitName& name) { name.PadWithNuls(); }

/// Splits one 50-byte record into a unit.
[[nodiscard]] Unit SplitRecord(const RawRecord& record);
/// Splits the 50 bytes at `record` into `unit`, reusing the room its name already holds.
void SplitRecordInto(const char* record, Unit& unit);
/// Builds the 50-byte record of a unit.
[[nodiscard]] RawRecord BuildRecord(const Unit& unit);
/// Records 1 to UnitCount, 50 bytes each, as the file holds them after the marker record.
[[nodiscard]] std::string RecordBytes(const UnitTable& table);

}  // namespace kest
