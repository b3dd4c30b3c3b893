// Retyping the open unit's name in place on row 19: typing appends, Backspace
// removes the last character, Enter keeps the name, Escape gives the old one back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"

namespace kest {

/// The characters a name may be given by typing.
inline constexpr std::string_view NameCharacters =
    "QWERTZUIOPASDFGHJKLYXCVBNM,.:-1234567890qwertzuiopasdfghjklyxcvbnm ";

/// Typing appends only while the name is shorter than this.
inline constexpr int kTypedNameLimit = 16;

/// Edits a copy of `name` (the open unit's, as the form shows it) until Enter or Escape. Keys
/// are taken whole: digits count and capital H, P, K and M are letters. Gives the name Enter
/// kept when it differs from `name` and is not empty; nothing after Escape.
[[nodiscard]] std::optional<std::string> EditName(Console& console, std::string_view name);

}  // namespace kest
