// Number pictures: the fixed-width formats in which the editor prints values,
// so that each repaint covers exactly what the one before printed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kest {

/// Formats `value` by `picture`: one position per "#", right-aligned; a "," right after
/// the "#"s adds a position and groups thousands; other characters follow unchanged.
/// A number too wide for its positions is printed whole with "%" in front.
[[nodiscard]] std::string FormatPicture(std::string_view picture, std::int32_t value);

/// The number of characters of `value` printed plainly (its decimal digits).
[[nodiscard]] int DigitCount(std::int32_t value);

}  // namespace kest
