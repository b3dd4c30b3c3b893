// The one way command keys are read.
#pragma once

#include <cstdint>

#include "console/keyboard.h"

namespace kest {

/// Command characters the program acts on.
namespace command {
inline constexpr std::uint8_t Up = 'H';
inline constexpr std::uint8_t Down = 'P';
inline constexpr std::uint8_t Left = 'K';
inline constexpr std::uint8_t Right = 'M';
inline constexpr std::uint8_t Insert = 'R';
inline constexpr std::uint8_t Enter = 13;
inline constexpr std::uint8_t Escape = 27;
}  // namespace command

/// The command character of a key, or nothing for the dropped digits 1 to 9 and pasted text.
/// An extended key gives its scan code, so Up gives 'H' and Insert 'R'.
std::optional<std::uint8_t> CommandOfKey(const Key& key);

/// Waits for the next key that is not a dropped digit and gives its command character.
std::uint8_t ReadCommandKey(Keyboard& keyboard);

}  // namespace kest
