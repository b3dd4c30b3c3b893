// set's arithmetic on each kind of value: a byte, Cost in steps of 12, a 16-bit value and the
// date; rounding, the range held with --clamp or refused unit by unit without it.
#include "eqptool/set_arithmetic.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "eqptool/eqptool_test_support.h"
#include "equipment/unit_tables.h"
#include "testing/memory_files.h"
#include "tools/demo_file.h"

namespace kest {
namespace {

constexpr const char* kFile = "/games/UNITS.EQP";
constexpr int kSoftAttack = 21, kHardAttack = 22, kAmmo = 38, kCost = 41, kImage = 42, kMonth = 46, kYear = 47;

std::size_t At(int unit, int offset) { return static_cast<std::size_t>(RecordOffset(unit) + offset); }

/// Units 1 and 2 alike: Soft Attack 100, Hard Attack 10, Maximum Ammo 255, Cost 15 (180 shown), Image Number 40,000, date 6.41.
std::string ArithmeticFile() {
  std::string bytes = MakeEquipmentFile({.unitCount = 3, .seed = 3});
  for (int unit : {1, 2}) {
    bytes[At(unit, kSoftAttack)] = 100;
    bytes[At(unit, kHardAttack)] = 10;
    bytes[At(unit, kAmmo)] = static_cast<char>(255);
    bytes[At(unit, kCost)] = 15;
    bytes[At(unit, kImage)] = static_cast<char>(40000 & 0xFF);
    bytes[At(unit, kImage + 1)] = static_cast<char>(40000 >> 8);
    bytes[At(unit, kMonth)] = 6;
    bytes[At(unit, kYear)] = 41;
  }
  return bytes;
}

TEST_F(EqptoolTest, SetMultipliesAndDividesRoundingHalvesAwayFromZeroAndClampsOnlyWhenAsked) {
  const std::string notChanged = std::string(" not changed: ");
  const struct {
    std::vector<std::string> args;          ///< after "set FILE"
    int status;
    std::map<int, int> bytes;               ///< unit 1's bytes after it, by offset
    std::vector<std::string> lines;         ///< lines of what it prints, in order (standard error when refused)
  } cases[] = {
      // A byte.
      {{"1", "SoftAttack*=1.5"}, kExitOk, {{kSoftAttack, 150}}, {"  SoftAttack: 100 -> 150"}},
      {{"1", "SoftAttack*=1.005"}, kExitOk, {{kSoftAttack, 101}}, {"  SoftAttack: 100 -> 101"}},  // 100.5
      {{"1", "SoftAttack/=8"}, kExitOk, {{kSoftAttack, 13}}, {"  SoftAttack: 100 -> 13"}},        // 12.5
      {{"1", "SoftAttack/=0.5"}, kExitOk, {{kSoftAttack, 200}}, {"  SoftAttack: 100 -> 200"}},
      {{"1", "SoftAttack*=3"}, kExitDifferent, {},
       {"unit 1: column SoftAttack: 100 * 3 gives 300, out of range 0 to 255 (--clamp stops at 255)"}},
      {{"1", "SoftAttack*=3", "--clamp"}, kExitOk, {{kSoftAttack, 255}}, {"  SoftAttack: 100 -> 255, clamped from 300"}},
      // Below the range, halves away from zero too: -12.5 is -13.
      {{"1", "SoftAttack*=-0.125", "--clamp"}, kExitOk, {{kSoftAttack, 0}}, {"  SoftAttack: 100 -> 0, clamped from -13"}},
      {{"1", "SoftAttack-=101", "--clamp"}, kExitOk, {{kSoftAttack, 0}}, {"  SoftAttack: 100 -> 0, clamped from -1"}},
      // Held at the end it stood at: listed though nothing changed.
      {{"1", "MaximumAmmo+=1", "--clamp"}, kExitOk, {},
       {"  MaximumAmmo: 255 -> 255, clamped from 256", "0 units changed in " + std::string(kFile)}},
      // A value given as it is stays refused beyond the range, --clamp or not.
      {{"1", "SoftAttack=300", "--clamp"}, kExitDifferent, {}, {"unit 1: column SoftAttack: 300 is out of range 0 to 255"}},
      // Cost, stored and in the editor's steps of 12.
      {{"1", "Cost*=1.1"}, kExitOk, {{kCost, 17}}, {"  Cost: 15 -> 17 (as the editor shows it: 180 -> 204)"}},  // 16.5
      {{"1", "--shown", "Cost*=1.1"}, kExitOk, {{kCost, 17}}, {"  Cost: 180 -> 204 (stored: 15 -> 17)"}},  // 198
      {{"1", "--shown", "Cost/=7"}, kExitOk, {{kCost, 2}}, {"  Cost: 180 -> 24 (stored: 15 -> 2)"}},       // 25.7
      {{"1", "--shown", "Cost*=20"}, kExitDifferent, {},
       {"unit 1: column Cost: 180 * 20 gives 3600, out of range 0 to 3060 (--clamp stops at 3060)"}},
      {{"1", "--shown", "Cost*=20", "--clamp"}, kExitOk, {{kCost, 255}},
       {"  Cost: 180 -> 3060, clamped from 3600 (stored: 15 -> 255)"}},
      // A 16-bit value.
      {{"1", "ImageNumber*=1.5"}, kExitOk, {{kImage, 60000 & 0xFF}, {kImage + 1, 60000 >> 8}},
       {"  ImageNumber: 40000 -> 60000"}},
      {{"1", "ImageNumber/=3"}, kExitOk, {{kImage, 13333 & 0xFF}, {kImage + 1, 13333 >> 8}},
       {"  ImageNumber: 40000 -> 13333"}},
      {{"1", "--shown", "ImageNumber*=2", "--clamp"}, kExitOk, {{kImage, 0xFF}, {kImage + 1, 0xFF}},
       {"  ImageNumber: 40000 -> 65535, clamped from 80000"}},
      // The date: its month and year are bytes each; as the editor shows it, it is no number.
      {{"1", "ReleaseYear*=1.1"}, kExitOk, {{kYear, 45}}, {"  ReleaseYear: 41 -> 45 (as the editor shows it: 6.41 -> 6.45)"}},
      {{"1", "ReleaseMonth*=50", "--clamp"}, kExitOk, {{kMonth, 255}},
       {"  ReleaseMonth: 6 -> 255, clamped from 300 (as the editor shows it: 6.41 -> %255.41)"}},
      {{"1", "--shown", "ReleaseDate*=2"}, kExitDifferent, {},
       {"unit 1: column ReleaseDate: *= changes numbers, and this is no number"}},
      {{"1", "--shown", "Type/=2"}, kExitDifferent, {}, {"unit 1: column Type: /= changes numbers, and this is no number"}},
      // Factors that are none.
      {{"1", "SoftAttack/=0.0"}, kExitDifferent, {}, {"unit 1: column SoftAttack: /=0 divides by zero"}},
      {{"1", "SoftAttack*=1,5"}, kExitDifferent, {}, {"unit 1: column SoftAttack: \"1,5\" is not a decimal number"}},
      {{"1", "SoftAttack*="}, kExitDifferent, {}, {"unit 1: column SoftAttack: \"\" is not a decimal number"}},
      {{"1", "SoftAttack*=1.0000001"}, kExitDifferent, {},
       {"unit 1: column SoftAttack: \"1.0000001\" has more than 6 digits before or after the point"}},
      // Every unit and field out of range is named, though the units and their results are alike.
      {{"--units", "1-2", "SoftAttack*=3", "HardAttack-=11", "Cost*=2"}, kExitDifferent, {},
       {"unit 1: column SoftAttack: 100 * 3 gives 300, out of range 0 to 255 (--clamp stops at 255)",
        "unit 1: column HardAttack: 10 - 11 gives -1, out of range 0 to 255 (--clamp stops at 0)",
        "unit 2: column SoftAttack: 100 * 3 gives 300, out of range 0 to 255 (--clamp stops at 255)",
        "unit 2: column HardAttack: 10 - 11 gives -1, out of range 0 to 255 (--clamp stops at 0)",
        std::string(kFile) + notChanged + "4 problems in the command line"}},
  };
  const std::string bytes = ArithmeticFile();
  MemoryFileSystem memory;
  for (const auto& c : cases) {
    const std::string label = c.args[1] + (c.args.size() > 2 ? " " + c.args[2] : "");
    memory.Put(kFile, bytes);
    std::vector<std::string> args{"set", kFile};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(Run(memory, args), c.status) << label << '\n' << err_.str();
    const std::string printed = c.status == kExitOk ? out_.str() : err_.str();
    std::size_t from = 0;
    for (const std::string& line : c.lines) {
      const std::size_t at = printed.find(line + '\n', from);
      EXPECT_NE(at, std::string::npos) << label << ": " << line << '\n' << printed;
      if (at != std::string::npos) from = at + line.size();
    }
    std::string expected = bytes;
    for (const auto& [offset, value] : c.bytes) expected[At(1, offset)] = static_cast<char>(value);
    EXPECT_EQ(memory.Bytes(kFile), expected) << label;
  }
}

TEST_F(EqptoolTest, TheManualsTankExampleNamesTheTankAtZeroAndWithClampChangesEveryTank) {
  MemoryFileSystem memory;
  const std::string demo = MakeEquipmentFile({});  // the demo file the manual's examples run on
  memory.Put(kFile, demo);
  const std::vector<std::string> example{"set", kFile, "--where", "Type=Tank", "--shown", "Cost+=12", "SoftAttack-=2"};
  EXPECT_EQ(Run(memory, example), kExitDifferent);
  EXPECT_EQ(err_.str(), "unit 145: column SoftAttack: 0 - 2 gives -2, out of range 0 to 255 (--clamp stops at 0)\n" +
                            std::string(kFile) + " not changed: 1 problem in the command line\n");
  EXPECT_EQ(memory.Bytes(kFile), demo);
  std::vector<std::string> clamped = example;
  clamped.push_back("--clamp");
  ASSERT_EQ(Run(memory, clamped), kExitOk) << err_.str();
  EXPECT_NE(out_.str().find("unit 145 \"Cor Tank\"\n  SoftAttack: 0 -> 0, clamped from -2\n"), std::string::npos)
      << out_.str();
  EXPECT_TRUE(out_.str().ends_with("\n24 units changed in " + std::string(kFile) + "\n")) << out_.str();
}

}  // namespace
}  // namespace kest
