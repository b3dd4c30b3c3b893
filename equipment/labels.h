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

/// The codes of the Type value.
namespace unit_type {
inline constexpr std::int16_t Infantry = 0, Tank = 1, Recon = 2, AntiTank = 3, Artillery = 4, AntiAircraft = 5,
    AirDefense = 6, Fortification = 7, Fighter = 8, TacticalBomber = 9, LevelBomber = 10, Submarine = 11,
    Destroyer = 12, CapitalShip = 13, Carrier = 14, LandTransport = 15, AirTransport = 16, SeaTransport = 17;
}  // namespace unit_type

/// The codes of the Target Type value.
namespace target_type {
inline constexpr std::int16_t Soft = 0, Hard = 1, Air = 2, Sea = 3;
}  // namespace target_type

/// The codes of the Air Stat value.
namespace air_stat {
inline constexpr std::int16_t NonAirFiringAir = 0, TacticalBomber = 1, LightLevelBomber = 20,
    HeavyLevelBomber = 40;
}  // namespace air_stat

/// The codes of the Movement Type value.
namespace movement_type {
inline constexpr std::int16_t Tracked = 0, HalfTracked = 1, Wheeled = 2, Leg = 3, Towed = 4, Air = 5,
    Naval = 6, AllTerrain = 7;
}  // namespace movement_type

/// The codes of the Air Capability value.
namespace air_capability {
inline constexpr std::int16_t Native = 0, NotApplicable = 1, Transport = 2, Para = 3;
}  // namespace air_capability

/// The code of the Standard Location value that is not Ground.
namespace standard_location {
inline constexpr std::int16_t Air = 1;
}  // namespace standard_location

// clang-format off
inline constexpr CodeLabel kTypeLabelTexts[] = {
    {.code = unit_type::Infantry, .text = "       Infantry"},
    {.code = unit_type::Tank, .text = "           Tank"},
    {.code = unit_type::Recon, .text = "          Recon"},
    {.code = unit_type::AntiTank, .text = "      Anti-Tank"},
    {.code = unit_type::Artillery, .text = "      Artillery"},
    {.code = unit_type::AntiAircraft, .text = "  Anti-Aircraft"},
    {.code = unit_type::AirDefense, .text = "    Air-Defense"},
    {.code = unit_type::Fortification, .text = "  Fortification"},
    {.code = unit_type::Fighter, .text = "        Fighter"},
    {.code = unit_type::TacticalBomber, .text = "Tactical Bomber"},
    {.code = unit_type::LevelBomber, .text = "   Level Bomber"},
    {.code = unit_type::Submarine, .text = "      Submarine"},
    {.code = unit_type::Destroyer, .text = "      Destroyer"},
    {.code = unit_type::CapitalShip, .text = "   Capital Ship"},
    {.code = unit_type::Carrier, .text = "        Carrier"},
    {.code = unit_type::LandTransport, .text = " Land Transport"},
    {.code = unit_type::AirTransport, .text = "  Air Transport"},
    {.code = unit_type::SeaTransport, .text = "  Sea Transport"},
};
inline constexpr CodeLabel kTargetTypeLabelTexts[] = {
    {.code = target_type::Soft, .text = "soft target"},
    {.code = target_type::Hard, .text = "hard target"},
    {.code = target_type::Air, .text = " air target"},
    {.code = target_type::Sea, .text = " sea target"},
};
inline constexpr CodeLabel kAirStatLabelTexts[] = {
    {.code = air_stat::NonAirFiringAir, .text = "non air, firing air"},
    {.code = air_stat::TacticalBomber, .text = "    tactical bomber"},
    {.code = air_stat::LightLevelBomber, .text = " light level bomber"},
    {.code = air_stat::HeavyLevelBomber, .text = " heavy level bomber"},
};
inline constexpr CodeLabel kMovementTypeLabelTexts[] = {
    {.code = movement_type::Tracked, .text = "     tracked"},
    {.code = movement_type::HalfTracked, .text = "half-tracked"},
    {.code = movement_type::Wheeled, .text = "     wheeled"},
    {.code = movement_type::Leg, .text = "         leg"},
    {.code = movement_type::Towed, .text = "       towed"},
    {.code = movement_type::Air, .text = "         air"},
    {.code = movement_type::Naval, .text = "       naval"},
    {.code = movement_type::AllTerrain, .text = " All Terrain"},
};
inline constexpr CodeLabel kAirCapabilityLabelTexts[] = {
    {.code = air_capability::Native, .text = "   native"},
    {.code = air_capability::NotApplicable, .text = "      n/a"},
    {.code = air_capability::Transport, .text = "transport"},
    {.code = air_capability::Para, .text = "     para"},
};
inline constexpr CodeLabel kStandardLocationLabelTexts[] = {
    {.code = standard_location::Air, .text = "   Air"},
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
[[nodiscard]] std::string LabelText(const LabelTable& table, std::int32_t code);

}  // namespace kest
