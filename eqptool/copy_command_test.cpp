// eqptool copy: which bytes of a unit's record it takes from the source, which stay the
// target's own (its name, the bytes no screen shows), and what it refuses.
#include "eqptool/copy_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eqptool/eqptool_test_support.h"
#include "equipment/unit_tables.h"
#include "testing/memory_files.h"
#include "tools/demo_file.h"

namespace kest {
namespace {

constexpr const char* kFile = "/games/UNITS.EQP";

// Turns a unit number, counted from 1, and an offset within its record into a position in the
// file's bytes.
std::size_t At(int unit, int offset) { return static_cast<std::size_t>(RecordOffset(unit) + offset); }

/// Every byte after the name but the three kept ones (offsets 30, 39 and 40): the values.
std::vector<int> ValueBytes() {
  // Built by exclusion, so a byte added to the record counts as a copied value unless it is listed
  // here as kept.
  std::vector<int> offsets;
  for (int offset = kNameLength; offset < kRecordSize; ++offset) {
    if (offset != 30 && offset != 39 && offset != 40) offsets.push_back(offset);
  }
  return offsets;
}

/// Six units named apart; unit 2's record differs from every other in each byte, its kept bytes too.
std::string CopyFile() {
  std::string bytes = MakeEquipmentFile({.unitCount = 6, .seed = 5});
  // The value tells which offset it came from: 32 gives 232 and 41 gives 241, the numbers the dry
  // run test expects. The sum stays within 200 to 249, so it fits one byte.
  for (int offset = kNameLength; offset < kRecordSize; ++offset) bytes[At(2, offset)] = static_cast<char>(200 + offset % 50);
  // The 11 letters and 9 zero bytes make up the 20 bytes of the name field; another length would
  // shift every byte after it.
  bytes.replace(At(2, 0), kNameLength, std::string("Source Tank") + std::string(9, '\0'));
  return bytes;
}

TEST_F(EqptoolTest, CopyTakesTheValuesAskedForAndLeavesEachTargetItsKeptBytes) {
  // The cases cover both ways of finding units, by number alone and with a name among them, and
  // names written in another case, in quotes or with an underscore. Release Date takes bytes 46
  // and 47 but ReleaseYear only 47, while Image Number, a 32-bit slot, takes the two bytes 42 and
  // 43.
  const struct {
    std::vector<std::string> args;  ///< after "copy FILE"
    std::vector<int> targets;
    std::vector<int> offsets;       ///< of the record, taken from unit 2 by each target
    bool name = false;              ///< the name taken too
  } cases[] = {
      {{"2", "4"}, {4}, ValueBytes()},
      {{"Source Tank", "3", "5"}, {3, 5}, ValueBytes()},
      {{"2", "6", "--with-name"}, {6}, ValueBytes(), true},
      {{"source tank", "4", "--fields", "Cost,\"soft attack\",hard_attack"}, {4}, {41, 21, 22}},
      {{"2", "4", "--fields=Release Date"}, {4}, {46, 47}},
      {{"2", "4", "--fields", "ReleaseYear,Image Number"}, {4}, {47, 42, 43}},
      {{"2", "4", "--fields", "name"}, {4}, {}, true},
      {{"2", "4", "--fields", "Type", "--with-name"}, {4}, {20}, true},
      {{"2", "2"}, {}, {}},  // onto itself: nothing changes
  };
  const std::string bytes = CopyFile();
  MemoryFileSystem memory;
  for (const auto& c : cases) {
    const std::string label = c.args[0] + " " + c.args[1] + (c.args.size() > 2 ? " " + c.args[2] : "");
    // Put back for each case, because the run before it has written its changes into the file.
    memory.Put(kFile, bytes);
    std::vector<std::string> args{"copy", kFile};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_EQ(Run(memory, args), kExitOk) << label << '\n' << err_.str();
    // Starts from the input and changes just the listed bytes, so the comparison of whole files
    // also catches a stray write to a kept byte, another unit or the source.
    std::string expected = bytes;
    for (int target : c.targets) {
      for (int offset : c.offsets) expected[At(target, offset)] = bytes[At(2, offset)];
      if (c.name) expected.replace(At(target, 0), kNameLength, bytes.substr(At(2, 0), kNameLength));
    }
    EXPECT_EQ(memory.Bytes(kFile), expected) << label;
    // The count comes from comparing units, not from the arguments: copying unit 2 onto itself
    // must report "0 units".
    EXPECT_TRUE(out_.str().ends_with(std::to_string(c.targets.size()) + (c.targets.size() == 1 ? " unit" : " units") +
                                     " changed in " + kFile + "\n"))
        << label << '\n' << out_.str();
  }
}

TEST_F(EqptoolTest, CopyListsItsChangesAsSetDoesAndWritesNothingOnADryRunOrARefusal) {
  const std::string bytes = CopyFile();
  MemoryFileSystem memory;
  memory.Put(kFile, bytes);
  ASSERT_EQ(Run(memory, {"copy", kFile, "2", "4", "--fields", "Cost,Range", "--with-name", "-n"}), kExitOk)
      << err_.str();
  // The name of unit 4 comes from the generated file, so it is taken from the first line of
  // output; substr(7) below skips "unit 4 " and leaves the quoted name.
  const std::string name4 = out_.str().substr(0, out_.str().find('\n'));
  EXPECT_TRUE(name4.starts_with("unit 4 \"")) << out_.str();
  // Range comes before Cost although --fields names Cost first: changes are listed in record
  // order, offset 32 before 41. The cast to unsigned char keeps bytes above 127 from printing as
  // negative numbers where char is signed.
  const std::string expected = name4 + "\n  name: " + name4.substr(7) + " -> \"Source Tank\"\n  Range: " +
                               std::to_string(static_cast<unsigned char>(bytes[At(4, 32)])) + " -> 232\n  Cost: " +
                               std::to_string(static_cast<unsigned char>(bytes[At(4, 41)])) + " -> 241 (as the editor shows it: ";
  EXPECT_TRUE(out_.str().starts_with(expected)) << out_.str();
  // The stored 241 is shown as 2,892, which is 12 times as much. The old shown value, between the
  // two checked ends, is not compared.
  EXPECT_TRUE(out_.str().ends_with(" -> 2,892)\n1 unit would change in " + std::string(kFile) +
                                   " (dry run, nothing written)\n"))
      << out_.str();
  EXPECT_EQ(memory.Bytes(kFile), bytes);

  // The first four fail on the field list: one bad name refuses the whole list even after a good
  // one, and a trailing comma counts as an empty name. The next two fail on finding a unit, once
  // by number and once by name, and the last has no target.
  const struct {
    std::vector<std::string> args;  ///< after "copy FILE"
    std::string err;
  } refusals[] = {
      {{"2", "4", "--fields", "RawByte40"},
       "eqptool: copy: --fields \"RawByte40\": RawByte40 is kept as each unit has it; change it with set (see \"eqptool "
       "copy --help\")\n"},
      {{"2", "4", "--fields", "Cost,Cots"},
       "eqptool: copy: --fields \"Cost,Cots\": unknown field \"Cots\"; did you mean Cost? (see \"eqptool copy --help\")\n"},
      {{"2", "4", "--fields", "Cost,"},
       "eqptool: copy: --fields \"Cost,\": no field name (see \"eqptool copy --help\")\n"},
      {{"2", "4", "--fields", "index"},
       "eqptool: copy: --fields \"index\": the index names the unit; it is not copied (see \"eqptool copy --help\")\n"},
      {{"2", "7"}, "eqptool: unit 7 does not exist: the file has units 1 to 6\n"},
      {{"Source Tonk", "4"}, "eqptool: no unit is named \"Source Tonk\"; did you mean \"Source Tank\" (2)"},
      {{"2"}, "eqptool: copy: usage: eqptool copy FILE.EQP FROM TO... [--fields LIST] [--with-name] (see \"eqptool copy "
              "--help\")\n"},
  };
  // The file is not put back between cases, since a refusal must leave it as it was.
  for (const auto& r : refusals) {
    std::vector<std::string> args{"copy", kFile};
    args.insert(args.end(), r.args.begin(), r.args.end());
    EXPECT_EQ(Run(memory, args), kExitError) << r.err;
    // Only the start is compared, as a message may go on after the expected text.
    EXPECT_TRUE(err_.str().starts_with(r.err)) << err_.str();
    EXPECT_EQ(out_.str(), "") << r.err;
    EXPECT_EQ(memory.Bytes(kFile), bytes) << r.err;
  }
}

}  // namespace
}  // namespace kest
