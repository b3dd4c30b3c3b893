#include "eqptool/eqptool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "eqptool/eqptool_test_support.h"
#include "equipment/unit_tables.h"
#include "tools/demo_file.h"

namespace kest {
namespace {

/// Position of byte `offset` of unit `unit` in the file.
std::size_t At(int unit, int offset = 0) { return static_cast<std::size_t>(RecordOffset(unit) + offset); }

/// The unsigned byte at `offset` of unit `unit`.
int ByteAt(const std::string& bytes, int unit, int offset) { return static_cast<unsigned char>(bytes[At(unit, offset)]); }

/// Writes `name` (any bytes, at most 20) into unit `unit`'s name field, NUL-filled.
void SetName(std::string& bytes, int unit, std::string_view name) {
  std::string field(name);
  field.resize(20, '\0');
  bytes.replace(At(unit), 20, field);
}

TEST_F(EqptoolTest, ExportThenImportLeavesTheFileByteForByte) {
  for (const std::uint32_t seed : {1u, 2u, 7u}) {
    std::string bytes = MakeEquipmentFile({.unitCount = 420, .seed = seed, .trailingBytes = "tail\x01\xFF"});
    SetName(bytes, 1, "Cr\x82" "pe \x84t\x82");        // accented letters, trailing NULs
    SetName(bytes, 2, std::string_view("A\0B\0\0C", 6));  // NULs inside
    SetName(bytes, 3, "trailing blanks    ");
    SetName(bytes, 4, "");
    SetName(bytes, 5, "ABCDEFGHIJKLMNOPQRST");  // no NUL at all
    SetName(bytes, 6, "\"quoted\", comma");
    std::string everyCode;
    for (int code = 1; code < 256; ++code) everyCode += static_cast<char>(code);
    for (int unit = 7; unit < 20; ++unit) SetName(bytes, unit, everyCode.substr((unit - 7) * 20, 20));
    WriteFileBytes(Path("A.EQP"), bytes);

    ASSERT_EQ(Run({"export", Path("A.EQP"), "-o", Path("a.csv")}), kExitOk) << err_.str();
    ASSERT_EQ(Run({"import", Path("A.EQP"), Path("a.csv")}), kExitOk) << err_.str();
    EXPECT_EQ(out_.str(), "0 units changed in " + Path("A.EQP") + "\n");
    EXPECT_EQ(ReadFileBytes(Path("A.EQP")), bytes) << "seed " << seed;
    // Export to standard output gives the same text as -o.
    ASSERT_EQ(Run({"export", Path("A.EQP")}), kExitOk);
    EXPECT_EQ(out_.str(), ReadFileBytes(Path("a.csv")));
  }
}

TEST_F(EqptoolTest, ImportWritesExactlyTheChangedBytes) {
  const std::string bytes = MakeEquipmentFile({.unitCount = 30, .seed = 5, .trailingBytes = "end"});
  WriteFileBytes(Path("A.EQP"), bytes);
  WriteFileBytes(Path("in.csv"), "index,ImageNumber,name,Cost,RawByte40\n7,513,\"Dr\u00e9ad \u2400\",200,9\n");

  ASSERT_EQ(Run({"import", Path("A.EQP"), Path("in.csv"), "--dry-run"}), kExitOk) << err_.str();
  EXPECT_EQ(ReadFileBytes(Path("A.EQP")), bytes);
  EXPECT_NE(out_.str().find("  ImageNumber: "), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("1 unit would change in " + Path("A.EQP") + " (dry run, nothing written)\n"),
            std::string::npos);

  ASSERT_EQ(Run({"import", Path("A.EQP"), Path("in.csv")}), kExitOk) << err_.str();
  EXPECT_EQ(out_.str(), "1 unit changed in " + Path("A.EQP") + "\n");
  std::string expected = bytes;
  expected.replace(At(7), 20, std::string("Dr\x82" "ad \0", 7) + std::string(13, '\0'));
  expected[At(7, 39)] = 9;                        // byte 40
  expected[At(7, 41)] = static_cast<char>(200);  // Cost
  expected[At(7, 42)] = 1;                        // ImageNumber 513, low byte first
  expected[At(7, 43)] = 2;
  EXPECT_EQ(ReadFileBytes(Path("A.EQP")), expected);
}

TEST_F(EqptoolTest, ImportWithProblemsWritesNothingAndExitsOne) {
  const std::string bytes = MakeEquipmentFile({.unitCount = 10});
  WriteFileBytes(Path("A.EQP"), bytes);
  WriteFileBytes(Path("in.csv"), "index,Type\n1,5\n2,300\n");
  EXPECT_EQ(Run({"import", Path("A.EQP"), Path("in.csv")}), kExitDifferent);
  EXPECT_EQ(err_.str(), Path("in.csv") + ":3: column Type: 300 is out of range 0 to 255\n" + Path("A.EQP") +
                            " not changed: 1 problem in " + Path("in.csv") + "\n");
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(ReadFileBytes(Path("A.EQP")), bytes);
}

TEST_F(EqptoolTest, DiffListsEachDifferingFieldAndExitsLikeDiff) {
  std::string bytes = MakeEquipmentFile({.unitCount = 12, .seed = 9});
  SetName(bytes, 4, "Old Name");
  WriteFileBytes(Path("A.EQP"), bytes);
  WriteFileBytes(Path("B.EQP"), bytes);
  EXPECT_EQ(Run({"diff", Path("A.EQP"), Path("B.EQP")}), kExitOk);
  EXPECT_EQ(out_.str(), "");

  std::string changed = bytes;
  SetName(changed, 4, "New \x81");
  changed[At(4, 21)] = 99;  // SoftAttack
  changed[At(4, 40)] = 0;   // byte 41
  changed[At(9, 45)] = 3;   // AnimationNumber high byte
  WriteFileBytes(Path("B.EQP"), changed);
  const std::string oldSoft = std::to_string(ByteAt(bytes, 4, 21));
  const std::string oldByte41 = std::to_string(ByteAt(bytes, 4, 40));
  const int oldAnimation = ByteAt(bytes, 9, 44) | ByteAt(bytes, 9, 45) << 8;
  const std::string name9 = DemoUnitName(9, 9);
  EXPECT_EQ(Run({"diff", Path("A.EQP"), Path("B.EQP")}), kExitDifferent);
  EXPECT_EQ(out_.str(), "unit 4 \"Old Name\"\n"
                        "  name: \"Old Name\" -> \"New \u00fc\"\n"
                        "  SoftAttack: " + oldSoft + " -> 99\n"
                        "  RawByte41: " + oldByte41 + " -> 0\n"
                        "unit 9 \"" + name9 + "\"\n"
                        "  AnimationNumber: " + std::to_string(oldAnimation) + " -> " +
                            std::to_string((oldAnimation & 0xFF) | 0x300) + "\n");

  WriteFileBytes(Path("C.EQP"), MakeEquipmentFile({.unitCount = 13, .seed = 9}));
  WriteFileBytes(Path("D.EQP"), MakeEquipmentFile({.unitCount = 12, .seed = 9}));
  EXPECT_EQ(Run({"diff", Path("D.EQP"), Path("C.EQP")}), kExitDifferent);
  EXPECT_EQ(out_.str().substr(0, out_.str().find('\n') + 1),
            "unit count: 12 in " + Path("D.EQP") + ", 13 in " + Path("C.EQP") + "\n");
  EXPECT_NE(out_.str().find("unit 13 \"" + DemoUnitName(13, 9) + "\": only in " + Path("C.EQP") + "\n"),
            std::string::npos);

  EXPECT_EQ(Run({"diff", Path("A.EQP"), Path("missing.EQP")}), kExitError);
  EXPECT_EQ(err_.str(), "eqptool: " + Path("missing.EQP") + ": No such file or directory\n");
}

TEST_F(EqptoolTest, FailuresNameTheFileAndTheReason) {
  WriteFileBytes(Path("A.EQP"), MakeEquipmentFile({.unitCount = 10}));
  WriteFileBytes(Path("junk.EQP"), std::string(200, 'x'));
  WriteFileBytes(Path("in.csv"), "index\n");
  WriteFileBytes(Path("huge.csv"), std::string((std::size_t{64} << 20) + 1, '\n'));
  const std::string notEquipment = ": not an equipment file: it does not start with the \"RESERVED\" record\n";
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"export", Path("junk.EQP")}, "eqptool: " + Path("junk.EQP") + notEquipment},
      {{"export", folder_}, "eqptool: " + folder_ + ": Is a directory\n"},
      {{"export", Path("A.EQP"), "-o", Path("no/such.csv")},
       "eqptool: " + Path("no/such.csv") + ": No such file or directory\n"},
      {{"import", Path("A.EQP"), Path("none.csv")}, "eqptool: " + Path("none.csv") + ": No such file or directory\n"},
      {{"import", Path("A.EQP"), folder_}, "eqptool: " + folder_ + ": Is a directory\n"},
      // Inputs without bound are stopped early instead of filling the memory.
      {{"import", Path("A.EQP"), Path("huge.csv")}, "eqptool: " + Path("huge.csv") + ": more than 64 MiB; not read\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.args), kExitError) << c.error;
    EXPECT_EQ(err_.str(), c.error);
  }
}

TEST_F(EqptoolTest, ExportRefusesToWriteOverTheEquipmentFile) {
  const std::string bytes = MakeEquipmentFile({.unitCount = 3});
  WriteFileBytes(Path("A.EQP"), bytes);
  // The same file under a second name: a hard link everywhere, a symbolic link
  // where the system lets this user make one (not on Windows without privileges).
  std::vector<std::string> outputs = {Path("A.EQP"), Path("hard.csv")};
  std::filesystem::create_hard_link(Path("A.EQP"), Path("hard.csv"));
  std::error_code noSymlinks;
  std::filesystem::create_symlink(Path("A.EQP"), Path("link.csv"), noSymlinks);
  if (!noSymlinks) outputs.push_back(Path("link.csv"));
  for (const std::string& output : outputs) {
    EXPECT_EQ(Run({"export", Path("A.EQP"), "-o", output}), kExitError);
    EXPECT_EQ(err_.str(), "eqptool: " + output + ": is the equipment file itself; choose another output file\n");
    EXPECT_EQ(ReadFileBytes(Path("A.EQP")), bytes);
  }
}

TEST_F(EqptoolTest, UsageErrorsAndHelp) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string_view firstLine;  ///< of standard output for help, of standard error otherwise
  } cases[] = {
      {{}, kExitError, "eqptool: no command given"},
      {{"frob"}, kExitError, "eqptool: unknown command \"frob\""},
      {{"export"}, kExitError, "eqptool: usage: eqptool export FILE.EQP [-o OUT.csv]"},
      {{"export", "A.EQP", "-o"}, kExitError, "eqptool: export: -o needs a file name"},
      {{"export", "A.EQP", "--dry-run"}, kExitError, "eqptool: export: unknown option \"--dry-run\""},
      {{"import", "A.EQP"}, kExitError, "eqptool: usage: eqptool import FILE.EQP IN.csv [--dry-run]"},
      {{"diff", "A.EQP", "B.EQP", "C.EQP"}, kExitError, "eqptool: usage: eqptool diff A.EQP B.EQP"},
      {{"--help"}, kExitOk, "Usage: eqptool COMMAND ARGUMENTS"},
      {{"export", "--help"}, kExitOk, "Usage: eqptool export FILE.EQP [-o OUT.csv]"},
      {{"import", "A", "B", "--help"}, kExitOk, "Usage: eqptool import FILE.EQP IN.csv [--dry-run]"},
      {{"diff", "-h"}, kExitOk, "Usage: eqptool diff A.EQP B.EQP"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.args), c.status) << c.firstLine;
    const std::string text = c.status == kExitOk ? out_.str() : err_.str();
    EXPECT_EQ(text.substr(0, text.find('\n')), c.firstLine);
  }
}

}  // namespace
}  // namespace kest
