// The texts that stand for coded values on the form and in their prompts. All
// texts of one table have one width and end in column 66 when printed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kest {

/// One code and its text, leading blanks included.
struct CodeLabel {
  std::int32_t code;
  std::string_view text;
};

/// A field's label table.
struct LabelTable {
  std::span<const CodeLabel> labels;
  std::string_view otherCodes = {};  ///< text for every code not listed; empty: "code N"

  /// The width every text of the table has.
  constexpr int Width() const { return static_cast<int>(labels.front().text.size()); }
};

// clang-format off
inline constexpr CodeLabel kTypeLabelTexts[] = {
    {.code = 0, .text = "       Infantry"},
    {.code = 1, .text = "           Tank"},
    {.code = 2, .text = "          Recon"},
    {.code = 3, .text = "      Anti-Tank"},
    {.code = 4, .text = "      Artillery"},
    {.code = 5, .text = "  Anti-Aircraft"},
    {.code = 6, .text = "    Air-Defense"},
    {.code = 7, .text = "  Fortification"},
    {.code = 8, .text = "        Fighter"},
    {.code = 9, .text = "Tactical Bomber"},
    {.code = 10, .text = "   Level Bomber"},
    {.code = 11, .text = "      Submarine"},
    {.code = 12, .text = "      Destroyer"},
    {.code = 13, .text = "   Capital Ship"},
    {.code = 14, .text = "        Carrier"},
    {.code = 15, .text = " Land Transport"},
    {.code = 16, .text = "  Air Transport"},
    {.code = 17, .text = "  Sea Transport"},
};
inline constexpr CodeLabel kTargetTypeLabelTexts[] = {
    {.code = 0, .text = "soft target"},
    {.code = 1, .text = "hard target"},
    {.code = 2, .text = " air target"},
    {.code = 3, .text = " sea target"},
};
inline constexpr CodeLabel kAirStatLabelTexts[] = {
    {.code = 0, .text = "non air, firing air"},
    {.code = 1, .text = "    tactical bomber"},
    {.code = 20, .text = " light level bomber"},
    {.code = 40, .text = " heavy level bomber"},
};
inline constexpr CodeLabel kMovementTypeLabelTexts[] = {
    {.code = 0, .text = "     tracked"},
    {.code = 1, .text = "half-tracked"},
    {.code = 2, .text = "     wheeled"},
    {.code = 3, .text = "         leg"},
    {.code = 4, .text = "       towed"},
    {.code = 5, .text = "         air"},
    {.code = 6, .text = "       naval"},
    {.code = 7, .text = " All Terrain"},
};
inline constexpr CodeLabel kAirCapabilityLabelTexts[] = {
    {.code = 0, .text = "   native"},
    {.code = 1, .text = "      n/a"},
    {.code = 2, .text = "transport"},
    {.code = 3, .text = "     para"},
};
inline constexpr CodeLabel kStandardLocationLabelTexts[] = {
    {.code = 1, .text = "   Air"},
};
// clang-format on

inline constexpr LabelTable TypeLabels{.labels = kTypeLabelTexts};
inline constexpr LabelTable TargetTypeLabels{.labels = kTargetTypeLabelTexts};
inline constexpr LabelTable AirStatLabels{.labels = kAirStatLabelTexts};
inline constexpr LabelTable MovementTypeLabels{.labels = kMovementTypeLabelTexts};
inline constexpr LabelTable AirCapabilityLabels{.labels = kAirCapabilityLabelTexts};
inline constexpr LabelTable StandardLocationLabels{.labels = kStandardLocationLabelTexts, .otherCodes = "Ground"};

/// The text shown for `code`. A code the table does not know (only a damaged file
/// has one) shows as "code N", right-aligned in the table's width.
std::string LabelText(const LabelTable& table, std::int32_t code);

}  // namespace kest
