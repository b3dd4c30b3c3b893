/*
 * Makes synthetic equipment files whose bytes depend on the options alone. MakeEquipmentFile lays
 * out a two-byte count and 50-byte records, drawing the values from one generator and taking the
 * names from DemoUnitName, which runs a generator of its own. MakeDemoTable builds the same bytes
 * and splits them into a table, so both forms agree. The last two functions move whole files
 * between disk and memory.
 */
#include "tools/demo_file.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "equipment/labels.h"

namespace kest {
namespace {

/// A small deterministic generator, so every run makes the same file.
struct Lcg {
  std::uint32_t state;
  std::uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat soonest, so eight are dropped, leaving 0 to
    // 16777215.
    return state >> 8;
  }
  // Both ends count: Between(0, 20) takes the remainder by 21. low must not exceed high.
  int Between(int low, int high) { return low + static_cast<int>(Next() % static_cast<std::uint32_t>(high - low + 1)); }
};

constexpr std::array<std::string_view, 18> kClassWords = {
    "Rifles",   "Tank",      "Scouts",   "AT Gun",   "Howitzer",  "AA Gun",
    "SAM Site", "Bunker",    "Fighter",  "Striker",  "Bomber",    "Sub",
    "Escort",   "Cruiser",   "Carrier",  "Lorry",    "Airlift",   "Freighter"};
constexpr std::array<std::string_view, 16> kMakers = {
    "Vask",  "Orlen", "Teru",  "Maro",   "Kelv", "Brand", "Sorr",  "Ivra",
    "Dunm",  "Palo",  "Quess", "Harrow", "Nim",  "Ostra", "Velde", "Cor"};
constexpr std::array<std::string_view, 8> kMarks = {"", " I", " II", " III", " A", " B", " M2", " Mk4"};

}  // namespace

std::string DemoUnitName(int index, std::uint32_t seed) {
  // Index and seed alone fix the name, so asking for it does not disturb the values drawn in
  // MakeEquipmentFile.
  Lcg random{static_cast<std::uint32_t>(index) * 2654435761u ^ seed};
  const int type = index % 18;
  std::string name(kMakers[random.Next() % kMakers.size()]);
  name += ' ';
  name += kClassWords[static_cast<std::size_t>(type)];
  name += kMarks[random.Next() % kMarks.size()];
  if (index % 37 == 5) name = "L\x82gion " + name;  // an accented letter in code page 437
  // The name field is 20 bytes, with the type right behind it at offset 20, so a full name has no
  // NUL after it.
  if (name.size() > 20) name.resize(20);
  return name;
}

std::string MakeEquipmentFile(const DemoOptions& options) {
  const int recordCount = options.unitCount + 1;
  std::string bytes(2 + 50 * static_cast<std::size_t>(recordCount), '\0');
  // Low byte first: 420 units make 421 records, 0x01A5, stored as A5 01.
  bytes[0] = static_cast<char>(recordCount & 0xFF);
  bytes[1] = static_cast<char>((recordCount >> 8) & 0xFF);
  std::memcpy(&bytes[2], "RESERVED", 8);
  // Record 0 beyond its name is never read; fill it so a test notices any write.
  for (int i = 22; i < 52; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(0xA0 + i);

  // One sequence feeds all units, so adding, dropping or moving a draw below changes the values
  // after it.
  Lcg random{options.seed};
  for (int unit = 1; unit <= options.unitCount; ++unit) {
    char* record = &bytes[2 + 50 * static_cast<std::size_t>(unit)];
    const std::string name = DemoUnitName(unit, options.seed);
    std::memcpy(record, name.data(), name.size());
    // The same remainder picks the class word in DemoUnitName.
    const int type = unit % 18;
    const bool air = type >= unit_type::Fighter && type <= unit_type::LevelBomber;
    const bool naval = type >= unit_type::Submarine && type <= unit_type::Carrier;
    // Offsets count from 0, but the byte numbers in the remarks below from 1. Only the low byte is
    // kept, so a larger value takes two calls.
    auto put = [&](int offset, int value) { record[offset] = static_cast<char>(value & 0xFF); };
    put(20, type);
    put(21, random.Between(0, 20));   // Soft Attack
    put(22, random.Between(0, 20));   // Hard Attack
    put(23, random.Between(0, 25));   // Air Attack
    put(24, random.Between(0, 12));   // Naval Attack
    put(25, random.Between(1, 20));   // Ground Defense
    put(26, random.Between(1, 20));   // Air Defense
    put(27, random.Between(1, 15));   // Close/ASW Defense
    // Air and naval units draw nothing here, so the type also shifts what later fields get.
    put(28, air ? target_type::Air : naval ? target_type::Sea : random.Between(0, 1));
    int airStat = air_stat::NonAirFiringAir;
    if (type == unit_type::TacticalBomber) airStat = air_stat::TacticalBomber;
    if (type == unit_type::LevelBomber) airStat = unit % 2 ? air_stat::LightLevelBomber : air_stat::HeavyLevelBomber;
    put(29, airStat);
    put(30, random.Between(0, 255));  // byte 31, never shown
    put(31, random.Between(1, 12));   // Initiative
    put(32, random.Between(0, 8));    // Range
    put(33, random.Between(1, 5));    // Spotting
    put(34, air ? standard_location::Air : 0);
    put(35, air ? movement_type::Air : naval ? movement_type::Naval : random.Between(0, 4));
    put(36, random.Between(2, air ? 30 : 10));
    put(37, random.Between(0, 80));
    put(38, random.Between(0, 20));
    put(39, random.Between(0, 255));  // byte 40, never shown
    put(40, random.Between(0, 255));  // byte 41, never shown
    put(41, random.Between(4, 60));   // Cost in steps of 12
    const int image = random.Between(0, 700);
    put(42, image);
    // The largest image, 700, is 0x02BC and goes out as BC 02.
    put(43, image >> 8);
    const int animation = random.Between(0, 300);
    put(44, animation);
    put(45, animation >> 8);
    put(46, random.Between(1, 12));   // release month
    put(47, random.Between(35, 44));  // release year
    // Starts where the release years end, so the last year is never before the release year.
    put(48, random.Between(44, 46));  // last year
    put(49, air ? 0 : random.Between(0, 3));
  }
  // These follow the last record and are not part of the count.
  bytes += options.trailingBytes;
  return bytes;
}

UnitTable MakeDemoTable(const DemoOptions& options) {
  const std::string bytes = MakeEquipmentFile(options);
  UnitTable table = CreateUnitTable(options.unitCount + 1);
  for (int unit = 1; unit <= options.unitCount; ++unit) {
    RawRecord record;
    std::memcpy(record.data(), bytes.data() + RecordOffset(unit), kRecordSize);
    UnitAt(table, unit) = SplitRecord(record);
  }
  return table;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so the check after it also catches a write that fails
  // only then.
  out.close();
  if (!out) throw std::runtime_error(path + ": " + std::strerror(errno));
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": " + std::strerror(errno));
  std::ostringstream bytes;  // read in blocks, not character by character
  // An empty file sets the failbit of bytes here, yet str still gives the empty string.
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

}  // namespace kest
