/*
 * Lays out numbers in fixed-width pictures: the leading "#"s give the width, and the number is
 * padded or marked to suit.
 */
#include "equipment/pictures.h"

namespace kest {
namespace {

/// `value` with a comma between every three digits counted from the right.
std::string GroupedThousands(std::int32_t value) {
  // Widened before negation, because the lowest 32-bit value has no positive counterpart in 32
  // bits.
  const std::string digits = std::to_string(value < 0 ? -static_cast<std::int64_t>(value) : value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // For 12345 the comma comes at i = 2, where three digits remain: "12,345".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return value < 0 ? "-" + grouped : grouped;
}

}  // namespace

std::string FormatPicture(std::string_view picture, std::int32_t value) {
  std::size_t positions = picture.find_first_not_of('#');
  if (positions == std::string_view::npos) positions = picture.size();
  std::string_view trailing = picture.substr(positions);
  const bool grouped = !trailing.empty() && trailing.front() == ',';
  if (grouped) {
    trailing.remove_prefix(1);
    ++positions;
  }
  const std::string number = grouped ? GroupedThousands(value) : std::to_string(value);
  // Too wide: printed whole, with "%" in front.
  std::string text = number.size() > positions ? "%" : std::string(positions - number.size(), ' ');
  text += number;
  text += trailing;
  return text;
}

// A minus sign counts too: -5 gives 2.
int DigitCount(std::int32_t value) { return static_cast<int>(std::to_string(value).size()); }

}  // namespace kest
