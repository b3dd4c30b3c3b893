// Which value of a unit's record a form field or a prompt works on. The record
// mixes 16-bit and 32-bit slots, so a slot names one of the two kinds.
#pragma once

#include <cstdint>

#include "equipment/unit_tables.h"

namespace kest {

/// One slot of `UnitStats`: exactly one of the two members is set.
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

/// `value` times `scale` as the screen shows it: a 16-bit slot multiplies in 16-bit arithmetic.
inline std::int32_t ScaledValue(ValueSlot slot, std::int32_t value, int scale) {
  const std::int32_t product = value * scale;
  return slot.wide != nullptr ? product : static_cast<std::int16_t>(product);
}

}  // namespace kest
