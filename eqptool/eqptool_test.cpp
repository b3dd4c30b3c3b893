/*
 * Runs eqptool's commands on generated equipment files and compares exit status, printed text and
 * file bytes with exact expectations. A test takes bytes from MakeEquipmentFile, alters them
 * through At and SetName, writes them to its folder and calls Run; out_ and err_ then hold that
 * run's text and must be read or copied before the next Run. Expected files are copies of the
 * input patched by hand at record offsets, so a stray write elsewhere shows too. kExitDifferent
 * stands for differences, refused data and merge conflicts, kExitError for wrong usage and
 * unusable files.
 */
#include "eqptool/eqptool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "eqptool/eqptool_test_support.h"
#include "eqptool/text_formats.h"
#include "equipment/labels.h"
#include "equipment/pictures.h"
#include "equipment/shown_values.h"
#include "equipment/unit_tables.h"
#include "text/cp437.h"
#include "tools/demo_file.h"

namespace kest {
namespace {

/// Position of byte `offset` of unit `unit` in the file.
std::size_t At(int unit, int offset = 0) { return static_cast<std::size_t>(RecordOffset(unit) + offset); }

/// The unsigned byte at `offset` of unit `unit`.
int ByteAt(const std::string& bytes, int unit, int offset) { return static_cast<unsigned char>(bytes[At(unit, offset)]); }

/// Writes `name` (any bytes, at most 20) into unit `unit`'s name field, NUL-filled.
void SetName(std::string& bytes, int unit, std::string_view name) {
  // The resize fills a shorter name with NULs and would cut a longer one, so the replace exchanges
  // exactly 20 bytes for 20 and no later record moves.
  std::string field(name);
  field.resize(20, '\0');
  bytes.replace(At(unit), 20, field);
}

// Names are the hard part of the round trip: CSV is UTF-8 text, while the name field is 20 bytes
// of code page 437 that may hold NULs, quotes, commas and control codes. The bytes behind the last
// record must survive as well, though the CSV has no row for them.
TEST_F(EqptoolTest, ExportThenImportLeavesTheFileByteForByte) {
  for (const std::uint32_t seed : {1u, 2u, 7u}) {
    std::string bytes = MakeEquipmentFile({.unitCount = 420, .seed = seed, .trailingBytes = "tail\x01\xFF"});
    SetName(bytes, 1, "Cr\x82" "pe \x84t\x82");        // accented letters, trailing NULs
    // The length is given because a string_view made from the literal alone would end at the first
    // NUL. The six bytes are A, NUL, B, NUL, NUL, C.
    SetName(bytes, 2, std::string_view("A\0B\0\0C", 6));  // NULs inside
    // These are 19 characters, so one NUL follows the blanks. Trimming the name anywhere on the
    // way would change the file.
    SetName(bytes, 3, "trailing blanks    ");
    SetName(bytes, 4, "");
    SetName(bytes, 5, "ABCDEFGHIJKLMNOPQRST");  // no NUL at all
    SetName(bytes, 6, "\"quoted\", comma");
    std::string everyCode;
    // Code 0 is left out here because unit 2 covers it. The 255 codes are spread over units 7 to
    // 19, 20 to a name: unit 7 gets codes 1 to 20, and unit 19 gets the last 15, 241 to 255, with
    // five NULs behind them.
    for (int code = 1; code < 256; ++code) everyCode += static_cast<char>(code);
    for (int unit = 7; unit < 20; ++unit) SetName(bytes, unit, everyCode.substr((unit - 7) * 20, 20));
    WriteFileBytes(Path("A.EQP"), bytes);

    ASSERT_EQ(Run({"export", Path("A.EQP"), "-o", Path("a.csv")}), kExitOk) << err_.str();
    ASSERT_EQ(Run({"import", Path("A.EQP"), Path("a.csv")}), kExitOk) << err_.str();
    // Import counts units whose bytes differ, not rows read, so an unedited export reports 0
    // although it has 420 rows.
    EXPECT_EQ(out_.str(), "0 units changed in " + Path("A.EQP") + "\n");
    EXPECT_EQ(ReadFileBytes(Path("A.EQP")), bytes) << "seed " << seed;
    // Export to standard output gives the same text as -o.
    ASSERT_EQ(Run({"export", Path("A.EQP")}), kExitOk);
    EXPECT_EQ(out_.str(), ReadFileBytes(Path("a.csv")));
  }
}

// The same round trip for each format that can be read, once with stored numbers and once with the
// texts of --shown. A shown text must therefore lead back to the exact stored code, even where the
// code is unknown or shares its text with another.
TEST_F(EqptoolTest, EveryFormatRawOrShownImportsBackByteForByte) {
  std::string bytes = MakeEquipmentFile({.unitCount = 40, .seed = 11, .trailingBytes = "tail"});
  // The quote, the comma and the backslash have to be escaped in CSV or JSON, and 0x82 is a byte
  // that becomes more than one in UTF-8.
  SetName(bytes, 1, "\"Q\", \\ \x82");
  SetName(bytes, 2, std::string_view("A\0B", 3));
  SetName(bytes, 3, " blanks ");
  // Values only a damaged file has: unknown codes, a second code for Ground, wide pictures.
  bytes[At(4, 20)] = static_cast<char>(200);  // Type
  bytes[At(4, 34)] = 9;                       // StandardLocation
  bytes[At(4, 46)] = static_cast<char>(255);  // ReleaseMonth
  bytes[At(4, 47)] = static_cast<char>(180);  // ReleaseYear
  bytes[At(4, 48)] = static_cast<char>(123);  // LastYear
  // Cost is stored in steps of 12, so the largest byte shows as 255 * 12 = 3,060.
  bytes[At(5, 41)] = static_cast<char>(255);  // Cost 3,060
  bytes[At(5, 49)] = 77;                      // AirCapability
  WriteFileBytes(Path("A.EQP"), bytes);
  for (const TextFormat& format : TextFormats()) {
    // A format without a reader can only be written, so there is no way back to test.
    if (!format.read) continue;
    for (const bool shown : {false, true}) {
      std::vector<std::string> exportArgs{"export", Path("A.EQP"), "-o", Path("out"), "--format", std::string(format.name)};
      // The file is called "out", without an ending, and import gets no --format, so only the
      // content can tell the formats apart.
      std::vector<std::string> importArgs{"import", Path("A.EQP"), Path("out")};  // the format found by its text
      if (shown) {
        // Import has to be told as well: the same number means different bytes in the two modes. A
        // shown Cost of 120 is the stored byte 10, while a plain 120 is the byte itself.
        exportArgs.push_back("--shown");
        importArgs.push_back("--shown");
      }
      ASSERT_EQ(Run(exportArgs), kExitOk) << err_.str();
      ASSERT_EQ(Run(importArgs), kExitOk) << format.name << shown << err_.str();
      EXPECT_EQ(out_.str(), "0 units changed in " + Path("A.EQP") + "\n") << format.name << shown;
      EXPECT_EQ(ReadFileBytes(Path("A.EQP")), bytes) << format.name << shown;
    }
  }
}

// Units are asked for by index or by name, and a name has to fit exactly one unit. The layout is
// checked by a few lines chosen for their formatting and then by the total number of lines.
TEST_F(EqptoolTest, ShowPrintsUnitsAsTheFormShowsThem) {
  std::string bytes = MakeEquipmentFile({.unitCount = 8, .seed = 3});
  SetName(bytes, 6, "Twin");
  SetName(bytes, 7, "Twin");
  bytes[At(2, 20)] = 9;                       // Type: Tactical Bomber
  // 133 * 12 = 1,596; the thousands separator comes from the form's way of showing the number.
  bytes[At(2, 41)] = static_cast<char>(133);  // Cost 1,596
  // The number is kept low byte first: 0x39 is 57 and 0x30 is 48, so 57 + 48 * 256 = 12,345.
  bytes[At(2, 42)] = 0x39;                    // ImageNumber 12,345
  bytes[At(2, 43)] = 0x30;
  bytes[At(2, 46)] = 6;                       // Release Date 6.41
  bytes[At(2, 47)] = 41;
  bytes[At(2, 34)] = 1;                       // Standard Location: Air
  WriteFileBytes(Path("A.EQP"), bytes);
  // Unit 2 is valid and stands first, yet nothing of it may be printed: all the units are looked
  // up before any output starts.
  ASSERT_EQ(Run({"show", Path("A.EQP"), "2", "Twin"}), kExitError);
  EXPECT_EQ(err_.str(), "eqptool: \"Twin\" names 2 units: 6, 7; give one by its index\n");
  EXPECT_EQ(out_.str(), "");

  // Demo names are in code page 437 like the file, while arguments and output are UTF-8, hence the
  // conversion on both sides.
  ASSERT_EQ(Run({"show", Path("A.EQP"), "2", Cp437ToUtf8(DemoUnitName(3, 3))}), kExitOk) << err_.str();
  const std::string text = out_.str();
  EXPECT_TRUE(text.starts_with("unit 2 \"" + Cp437ToUtf8(DemoUnitName(2, 3)) + "\"\n  Type:              Tactical Bomber\n")) << text;
  for (const char* line : {"\n  Cost:              1,596\n", "\n  Image Number:      12,345\n",
                           "\n  Release Date:      6.41\n", "\n  Standard Location: Air\n",
                           "\n\nunit 3 \""}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  }
  // Each unit takes 25 lines including its heading, and one blank line stands between the two,
  // which makes 51.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 * 25 + 1);
}

// Goes through refusals first, then a dry run, then real writes, so that one comparison with the
// untouched bytes covers all the refusals. A value that can be parsed but not accepted ends with
// kExitDifferent, a command that makes no sense with kExitError.
TEST_F(EqptoolTest, SetChangesOneUnitAsImportDoes) {
  const std::string bytes = MakeEquipmentFile({.unitCount = 8, .seed = 3});
  WriteFileBytes(Path("A.EQP"), bytes);
  const std::string name = Cp437ToUtf8(DemoUnitName(5, 3));
  // Refused values: nothing written, exit 1, each problem named.
  EXPECT_EQ(Run({"set", Path("A.EQP"), name, "Cost=1597", "Tpye=Tank", "--shown"}), kExitDifferent);
  EXPECT_EQ(err_.str(), "unit 5: column Tpye: unknown column name; did you mean Type?\n"
                        "unit 5: column Cost: 1597 is not a multiple of 12 (the file keeps Cost in steps of 12)\n" +
                            Path("A.EQP") + " not changed: 2 problems in the command line\n");
  // Without --shown the number is the stored byte, so 300 is too large. With --shown it would be
  // accepted, as 25 * 12.
  EXPECT_EQ(Run({"set", Path("A.EQP"), "5", "Cost=300"}), kExitDifferent);
  EXPECT_EQ(Run({"set", Path("A.EQP"), "5", "index=3"}), kExitDifferent);
  // Only the first line is compared here, because the summary with the number of problems follows
  // it.
  EXPECT_EQ(err_.str().substr(0, err_.str().find('\n')),
            "unit 5: column index: the index names the unit; it cannot be set");
  // An empty name is refused as an empty number is, on the command line and in a file.
  EXPECT_EQ(Run({"set", Path("A.EQP"), "5", "name="}), kExitDifferent);
  EXPECT_EQ(err_.str().substr(0, err_.str().find('\n')), "unit 5: column name: no value");
  WriteFileBytes(Path("in.csv"), "index,name\n5,\n");
  EXPECT_EQ(Run({"import", Path("A.EQP"), Path("in.csv")}), kExitDifferent);
  EXPECT_EQ(err_.str().substr(0, err_.str().find('\n')), Path("in.csv") + ":2: column name: no value");
  EXPECT_EQ(Run({"set", Path("A.EQP"), "5", "Cost"}), kExitError);
  EXPECT_EQ(err_.str(), "eqptool: set: \"Cost\" is not FIELD=VALUE (see \"eqptool set --help\")\n");
  // The file has 8 units, so there is no unit 9 to change and the command fails as a whole, unlike
  // a refused value.
  EXPECT_EQ(Run({"set", Path("A.EQP"), "9", "Cost=1"}), kExitError);
  EXPECT_EQ(ReadFileBytes(Path("A.EQP")), bytes);

  // The argument is split at its first equals sign, so the name becomes "New = Name" with the
  // second one inside. The separator in 1,596 is accepted because of --shown.
  ASSERT_EQ(Run({"set", Path("A.EQP"), "5", "Cost=1,596", "Type=Fighter", "name=New = Name", "--shown", "--dry-run"}),
            kExitOk)
      << err_.str();
  // Changes are listed in the order of the record, name before Type before Cost, whatever the
  // order of the arguments.
  EXPECT_TRUE(out_.str().starts_with("unit 5 \"" + name + "\"\n  name: \"" + name + "\" -> \"New = Name\"\n  Type: "))
      << out_.str();
  EXPECT_NE(out_.str().find(" -> Fighter (stored: "), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find(" -> 1596 (stored: "), std::string::npos) << out_.str();
  EXPECT_EQ(ReadFileBytes(Path("A.EQP")), bytes);

  // The same command without --dry-run. The line for Cost gives both scales: 36 * 12 = 432 before
  // and 133 * 12 = 1596 after.
  ASSERT_EQ(Run({"set", Path("A.EQP"), "5", "Cost=1,596", "Type=Fighter", "name=New = Name", "--shown"}), kExitOk);
  EXPECT_TRUE(out_.str().ends_with(" -> 8)\n  Cost: 432 -> 1596 (stored: 36 -> 133)\n1 unit changed in " +
                                   Path("A.EQP") + "\n"))
      << out_.str();
  // Finding the unit by its new name proves that the name was written. The equals sign in it does
  // no harm, since the word after the file is taken as the unit.
  ASSERT_EQ(Run({"set", Path("A.EQP"), "New = Name", "SoftAttack=7", "RawByte40=1"}), kExitOk) << err_.str();
  std::string expected = bytes;
  expected.replace(At(5), 20, std::string("New = Name") + std::string(10, '\0'));
  expected[At(5, 20)] = 8;
  expected[At(5, 21)] = 7;
  // The RawByte names count from 1 and the offsets from 0, so RawByte40 is the byte at offset 39.
  expected[At(5, 39)] = 1;
  expected[At(5, 41)] = static_cast<char>(133);
  EXPECT_EQ(ReadFileBytes(Path("A.EQP")), expected);
}

// --units and --name narrow the choice together, and the name matches any part of a unit's name
// without regard to case. The diff then has to use the form's words and scales in place of the
// stored codes.
TEST_F(EqptoolTest, ExportPicksUnitsAndDiffSpeaksTheEditorsTerms) {
  std::string bytes = MakeEquipmentFile({.unitCount = 30, .seed = 6});
  SetName(bytes, 12, "Big Gun");
  SetName(bytes, 25, "big gunboat");
  bytes[At(12, 34)] = 0;  // Ground
  WriteFileBytes(Path("A.EQP"), bytes);
  ASSERT_EQ(Run({"export", Path("A.EQP"), "--units", "10-20,25", "--name", "BIG GUN", "-f", "jsonl"}), kExitOk);
  const std::string picked = out_.str();
  // JSON Lines has one line for a unit, so two newlines mean two units: 12 from the range and 25
  // from the single number.
  EXPECT_EQ(std::count(picked.begin(), picked.end(), '\n'), 2);
  EXPECT_TRUE(out_.str().starts_with("{\"index\":12,\"name\":\"Big Gun\",")) << out_.str();
  EXPECT_NE(out_.str().find("\n{\"index\":25,\"name\":\"big gunboat\","), std::string::npos) << out_.str();
  EXPECT_EQ(Run({"export", Path("A.EQP"), "--units", "31"}), kExitError);
  EXPECT_EQ(err_.str(), "eqptool: --units: unit 31 does not exist: the file has units 1 to 30\n");

  std::string changed = bytes;
  changed[At(12, 41)] = 100;  // Cost 1,200
  changed[At(12, 20)] = 1;    // Type Tank
  changed[At(12, 47)] = 44;   // the release year
  // Codes 0 and 5 both show as "Ground". The diff adds the codes in such a case, because "Ground
  // -> Ground" would hide what changed.
  changed[At(12, 34)] = 5;    // Standard Location: another code that shows as "Ground"
  WriteFileBytes(Path("B.EQP"), changed);
  ASSERT_EQ(Run({"diff", Path("A.EQP"), Path("B.EQP"), "--shown"}), kExitDifferent);
  // The same seed and count give the same demo units as the file, so the old values can be taken
  // from the table and need not be written out.
  const UnitTable before = MakeDemoTable({.unitCount = 30, .seed = 6});
  const UnitStats& was = UnitAt(before, 12).Stats;
  // Month and year are two stored bytes but one shown field, so a changed year is listed as a
  // changed ReleaseDate with its month. Numbers appear as plain 1200 here, while show prints a
  // separator.
  EXPECT_EQ(out_.str(), "unit 12 \"Big Gun\"\n"
                        "  Type: " + std::string(TrimBlanks(LabelText(TypeLabels, was.Type))) + " -> Tank\n"
                        "  StandardLocation: Ground (code 0) -> Ground (code 5)\n"  // two codes, one label
                        "  Cost: " + std::to_string(was.Cost * 12) + " -> 1200\n"
                        "  ReleaseDate: " + std::to_string(was.ReleaseMonth) + "." + std::to_string(was.ReleaseYear) +
                            " -> " + std::to_string(was.ReleaseMonth) + ".44\n");
}

// Each case lists single-byte changes against a common base as pairs of file position and new
// value. From these the three input files and the expected result are built, and the merged result
// is written over OURS.
TEST_F(EqptoolTest, MergeTakesEachSidesChangesIntoOursAndListsConflicts) {
  const std::string base = MakeEquipmentFile({.unitCount = 12, .seed = 2, .trailingBytes = "base"});
  const struct {
    std::string_view what;
    std::vector<std::pair<std::size_t, char>> ours, theirs;
    std::vector<std::pair<std::size_t, char>> merged;  ///< the changes the result has against base
    int status;
    std::vector<std::string> conflicts;  ///< lines on standard error
  } cases[] = {
      {"only theirs", {}, {{At(3, 41), 99}}, {{At(3, 41), 99}}, kExitOk, {}},
      {"only ours", {{At(3, 41), 99}}, {}, {{At(3, 41), 99}}, kExitOk, {}},
      {"both alike", {{At(3, 41), 99}}, {{At(3, 41), 99}, {At(4, 30), 5}}, {{At(3, 41), 99}, {At(4, 30), 5}},
       kExitOk, {}},
      {"different units", {{At(1, 21), 1}}, {{At(12, 49), 2}}, {{At(1, 21), 1}, {At(12, 49), 2}}, kExitOk, {}},
      {"both differently", {{At(3, 41), 20}, {At(5, 0), 'Z'}}, {{At(3, 41), 30}, {At(5, 0), 'Y'}, {At(6, 22), 4}},
       {{At(3, 41), 20}, {At(5, 0), 'Z'}, {At(6, 22), 4}}, kExitDifferent,
       {"Cost: base " + std::to_string(ByteAt(base, 3, 41)) + ", ours 20, theirs 30 (shown " +
            std::string(TrimBlanks(FormatPicture("####,", ByteAt(base, 3, 41) * 12))) + ", 240, 360); ours kept",
        "name: base \"" + Cp437ToUtf8(DemoUnitName(5, 2)) + "\", ours \"Z" + Cp437ToUtf8(DemoUnitName(5, 2)).substr(1) +
            "\", theirs \"Y" + Cp437ToUtf8(DemoUnitName(5, 2)).substr(1) + "\"; ours kept"}},
  };
  // In the last case both sides change Cost of unit 3 and the name of unit 5, so OURS wins there
  // and the status is kExitDifferent. The change to unit 6 made only in THEIRS is still taken in:
  // a conflict does not stop the rest of the merge. The shown costs are 20 * 12 = 240 and 30 * 12
  // = 360.
  for (const auto& c : cases) {
    const auto changed = [&](const std::vector<std::pair<std::size_t, char>>& changes) {
      // Works on a copy, so the changes of one case never reach the next.
      std::string bytes = base;
      for (const auto& [at, value] : changes) bytes[at] = value;
      return bytes;
    };
    WriteFileBytes(Path("BASE.EQP"), base);
    WriteFileBytes(Path("OURS.EQP"), changed(c.ours));
    WriteFileBytes(Path("THEIRS.EQP"), changed(c.theirs));
    EXPECT_EQ(Run({"merge", Path("BASE.EQP"), Path("OURS.EQP"), Path("THEIRS.EQP")}), c.status) << c.what;
    EXPECT_EQ(ReadFileBytes(Path("OURS.EQP")), changed(c.merged)) << c.what;
    // THEIRS is an input only and has to come through unchanged, even after a conflict.
    EXPECT_EQ(ReadFileBytes(Path("THEIRS.EQP")), changed(c.theirs)) << c.what;
    for (const std::string& conflict : c.conflicts) {
      EXPECT_NE(err_.str().find(conflict), std::string::npos) << c.what << "\n" << conflict << "\n" << err_.str();
    }
    // A merge without conflicts has to be silent on standard error.
    if (c.conflicts.empty()) {
      EXPECT_EQ(err_.str(), "") << c.what;
    }
  }
  // With -o the result goes there and OURS stays.
  WriteFileBytes(Path("OURS.EQP"), base);
  ASSERT_EQ(Run({"merge", Path("BASE.EQP"), Path("OURS.EQP"), Path("THEIRS.EQP"), "-o", Path("OUT.EQP")}), kExitOk)
      << err_.str();
  EXPECT_EQ(ReadFileBytes(Path("OUT.EQP")), ReadFileBytes(Path("THEIRS.EQP")));
  EXPECT_EQ(ReadFileBytes(Path("OURS.EQP")), base);
}

// Units are matched by their index, so files with different unit counts have no common ground for
// a merge. Either refusal must come before OURS is opened for writing.
TEST_F(EqptoolTest, MergeRefusesFilesItCannotMergeAndWritesNothing) {
  const std::string base = MakeEquipmentFile({.unitCount = 12});
  // Another seed gives OURS contents of its own, so an overwrite with one of the other inputs
  // would show in the final comparison.
  const std::string ours = MakeEquipmentFile({.unitCount = 12, .seed = 3});
  WriteFileBytes(Path("BASE.EQP"), base);
  WriteFileBytes(Path("OURS.EQP"), ours);
  WriteFileBytes(Path("MORE.EQP"), MakeEquipmentFile({.unitCount = 13}));
  WriteFileBytes(Path("junk.EQP"), std::string(200, 'x'));
  EXPECT_EQ(Run({"merge", Path("BASE.EQP"), Path("OURS.EQP"), Path("MORE.EQP")}), kExitError);
  EXPECT_EQ(err_.str(), "eqptool: cannot merge: the unit counts differ: 12 in " + Path("BASE.EQP") + ", 12 in " +
                            Path("OURS.EQP") + ", 13 in " + Path("MORE.EQP") + "; nothing written\n");
  EXPECT_EQ(Run({"merge", Path("BASE.EQP"), Path("OURS.EQP"), Path("junk.EQP")}), kExitError);
  EXPECT_EQ(err_.str(), "eqptool: " + Path("junk.EQP") +
                            ": not an equipment file (its first record is not \"RESERVED\")\n");
  EXPECT_EQ(ReadFileBytes(Path("OURS.EQP")), ours);
}

// The CSV names only some columns, and in another order than the record. Columns that are absent
// must leave their bytes alone, as must units without a row.
TEST_F(EqptoolTest, ImportWritesExactlyTheChangedBytes) {
  const std::string bytes = MakeEquipmentFile({.unitCount = 30, .seed = 5, .trailingBytes = "end"});
  WriteFileBytes(Path("A.EQP"), bytes);
  // In the text, U+2400 stands for a NUL byte within a name, and the accented letter becomes the
  // single byte 0x82.
  WriteFileBytes(Path("in.csv"), "index,ImageNumber,name,Cost,RawByte40\n7,513,\"Dr\u00e9ad \u2400\",200,9\n");

  // The dry run comes first, while the file still holds the old bytes, so a write in that mode
  // would be noticed.
  ASSERT_EQ(Run({"import", Path("A.EQP"), Path("in.csv"), "--dry-run"}), kExitOk) << err_.str();
  EXPECT_EQ(ReadFileBytes(Path("A.EQP")), bytes);
  EXPECT_NE(out_.str().find("  ImageNumber: "), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("1 unit would change in " + Path("A.EQP") + " (dry run, nothing written)\n"),
            std::string::npos);

  ASSERT_EQ(Run({"import", Path("A.EQP"), Path("in.csv")}), kExitOk) << err_.str();
  EXPECT_EQ(out_.str(), "1 unit changed in " + Path("A.EQP") + "\n");
  std::string expected = bytes;
  // The literal is split because "ad" are hex digits and would be read as part of the escape.
  // Seven bytes, the last of them the NUL from U+2400, and 13 more NULs fill the 20 of the field.
  expected.replace(At(7), 20, std::string("Dr\x82" "ad \0", 7) + std::string(13, '\0'));
  expected[At(7, 39)] = 9;                        // byte 40
  expected[At(7, 41)] = static_cast<char>(200);  // Cost
  // 513 is 2 * 256 + 1, so the low byte is 1 and the high byte 2.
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

// Equal files give no output and kExitOk, differing ones kExitDifferent, and a file that cannot be
// read kExitError, so a script can tell a difference from a failure.
TEST_F(EqptoolTest, DiffListsEachDifferingFieldAndExitsLikeDiff) {
  std::string bytes = MakeEquipmentFile({.unitCount = 12, .seed = 9});
  SetName(bytes, 4, "Old Name");
  WriteFileBytes(Path("A.EQP"), bytes);
  WriteFileBytes(Path("B.EQP"), bytes);
  EXPECT_EQ(Run({"diff", Path("A.EQP"), Path("B.EQP")}), kExitOk);
  EXPECT_EQ(out_.str(), "");

  std::string changed = bytes;
  // Byte 0x81 is the u with two dots in code page 437, which the diff prints as UTF-8.
  SetName(changed, 4, "New \x81");
  changed[At(4, 21)] = 99;  // SoftAttack
  changed[At(4, 40)] = 0;   // byte 41
  // AnimationNumber takes offsets 44 and 45, low byte first. With only the high byte changed the
  // diff still has to show the whole number: the old low byte plus 3 * 256, which is the 0x300
  // below.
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

  // Two files of different length can be compared, unlike in a merge. The counts are printed
  // first, and the extra unit is named together with the file that has it.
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

// Each failure gives one line with the program, the path as the user gave it and the reason. The
// cases cover wrong content, a folder in place of a file, a missing file or folder, and too much
// input.
TEST_F(EqptoolTest, FailuresNameTheFileAndTheReason) {
  WriteFileBytes(Path("A.EQP"), MakeEquipmentFile({.unitCount = 10}));
  // 200 bytes are enough to get past the check for length, so the answer comes from the check of
  // the first record. TWO.EQP, with two bytes, fails on its length instead.
  WriteFileBytes(Path("junk.EQP"), std::string(200, 'x'));
  WriteFileBytes(Path("in.csv"), "index\n");
  // One byte above the limit of 64 MiB. It is all newlines, so the separate limit on the length of
  // a line cannot be what stops it.
  WriteFileBytes(Path("huge.csv"), std::string((std::size_t{64} << 20) + 1, '\n'));
  WriteFileBytes(Path("TWO.EQP"), std::string("\x03\x00", 2));  // a count word and nothing more
  // The file check's own words, as kestedit gives them.
  const std::string notEquipment = ": not an equipment file (its first record is not \"RESERVED\")\n";
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"export", Path("junk.EQP")}, "eqptool: " + Path("junk.EQP") + notEquipment},
      {{"export", Path("TWO.EQP")}, "eqptool: " + Path("TWO.EQP") + ": too short to be an equipment file\n"},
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

// Comparing the path texts would not be enough, as the same file can have several names. Writing
// the CSV through any of them would destroy the equipment file it is made from.
TEST_F(EqptoolTest, ExportRefusesToWriteOverTheEquipmentFile) {
  const std::string bytes = MakeEquipmentFile({.unitCount = 3});
  WriteFileBytes(Path("A.EQP"), bytes);
  // The same file under a second name: a hard link everywhere, a symbolic link
  // where the system lets this user make one (not on Windows without privileges).
  std::vector<std::string> outputs = {Path("A.EQP"), Path("hard.csv")};
  std::filesystem::create_hard_link(Path("A.EQP"), Path("hard.csv"));
  // With an error_code the call reports a failure instead of throwing, so a system that refuses
  // the link just runs the test without that name.
  std::error_code noSymlinks;
  std::filesystem::create_symlink(Path("A.EQP"), Path("link.csv"), noSymlinks);
  if (!noSymlinks) outputs.push_back(Path("link.csv"));
  for (const std::string& output : outputs) {
    EXPECT_EQ(Run({"export", Path("A.EQP"), "-o", output}), kExitError);
    EXPECT_EQ(err_.str(), "eqptool: " + output + ": is the equipment file itself; choose another output file\n");
    EXPECT_EQ(ReadFileBytes(Path("A.EQP")), bytes);
  }
}

// The commands are taken from the main help, so a command added there is checked without a change
// here.
TEST_F(EqptoolTest, EveryHelpFitsEightyColumns) {
  ASSERT_EQ(Run({"--help"}), kExitOk);
  // Copied because the runs below replace what out_ holds.
  const std::string main = out_.str();
  std::vector<std::vector<std::string>> helps = {{"--help"}};
  std::istringstream lines(main);
  for (std::string line; std::getline(lines, line);) {
    // "  eqptool NAME ...": each command the main help lists.
    if (line.rfind("  eqptool ", 0) == 0) helps.push_back({line.substr(10, line.find(' ', 10) - 10), "--help"});
  }
  // Guards the parsing above: if the help's layout changed and no command were found, the loop
  // would check the main help alone and still pass.
  ASSERT_GT(helps.size(), 5u);
  for (const std::vector<std::string>& args : helps) {
    EXPECT_EQ(Run(args), kExitOk) << args[0];
    std::istringstream text(out_.str());
    // Counts bytes, so a character outside ASCII weighs more than one column here.
    for (std::string line; std::getline(text, line);) EXPECT_LE(line.size(), 79u) << args[0] << ": " << line;
  }
}

// The test writes no files: wrong usage must be found before the named files are opened, or the
// message would be about a missing file. Help is likewise given whatever other arguments stand
// beside it.
TEST_F(EqptoolTest, UsageErrorsAreOneLineWithAHintAndHelpGoesToStandardOutput) {
  // A near miss such as "exprot" brings a suggestion, while "frob" is close to nothing and gets
  // none. Short options can be joined, so "-sx" is read as -s and -x, and only the unknown -x is
  // named.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string firstLine;  ///< of standard output for help, the one line of standard error otherwise
  } cases[] = {
      {{}, kExitError, "eqptool: no command given (see \"eqptool --help\")"},
      {{"frob"}, kExitError, "eqptool: unknown command \"frob\" (see \"eqptool --help\")"},
      {{"exprot", "A.EQP"}, kExitError, "eqptool: unknown command \"exprot\"; did you mean export? (see \"eqptool --help\")"},
      {{"lsit"}, kExitError, "eqptool: unknown command \"lsit\"; did you mean list? (see \"eqptool --help\")"},
      {{"export", "A.EQP", "--shwn"}, kExitError,
       "eqptool: export: unknown option \"--shwn\"; did you mean --shown? (see \"eqptool export --help\")"},
      {{"list", "A.EQP", "--colums=Cost"}, kExitError,
       "eqptool: list: unknown option \"--colums\"; did you mean --columns? (see \"eqptool list --help\")"},
      {{"--frob"}, kExitError, "eqptool: unknown option \"--frob\" (see \"eqptool --help\")"},
      {{"export"}, kExitError, "eqptool: export: usage: eqptool export FILE.EQP [OPTIONS] (see \"eqptool export --help\")"},
      {{"export", "A.EQP", "-o"}, kExitError, "eqptool: export: option \"-o\" needs a value (see \"eqptool export --help\")"},
      {{"export", "A.EQP", "--output"}, kExitError,
       "eqptool: export: option \"--output\" needs a value (see \"eqptool export --help\")"},
      {{"export", "A.EQP", "--dry-run"}, kExitError,
       "eqptool: export: unknown option \"--dry-run\" (see \"eqptool export --help\")"},
      {{"export", "A.EQP", "-x"}, kExitError, "eqptool: export: unknown option \"-x\" (see \"eqptool export --help\")"},
      {{"export", "A.EQP", "-sx"}, kExitError, "eqptool: export: unknown option \"-x\" (see \"eqptool export --help\")"},
      {{"export", "A.EQP", "--shown=yes"}, kExitError,
       "eqptool: export: option \"--shown\" takes no value (see \"eqptool export --help\")"},
      {{"export", "A.EQP", "--format", "xml"}, kExitError,
       "eqptool: export: unknown format \"xml\": csv, json, jsonl or table (see \"eqptool export --help\")"},
      {{"import", "A.EQP"}, kExitError, "eqptool: import: usage: eqptool import FILE.EQP IN [OPTIONS] (see \"eqptool import --help\")"},
      {{"diff", "A.EQP", "B.EQP", "C.EQP"}, kExitError,
       "eqptool: diff: usage: eqptool diff A.EQP B.EQP [--shown] [SELECTION] (see \"eqptool diff --help\")"},
      {{"show", "A.EQP"}, kExitError,
       "eqptool: show: give UNIT..., --all, or --units, --name or --where (see \"eqptool show --help\")"},
      {{"show", "A.EQP", "1", "--all"}, kExitError, "eqptool: show: --all takes no UNIT (see \"eqptool show --help\")"},
      {{"set", "A.EQP", "Cost=1"}, kExitError,
       "eqptool: set: give UNIT and FIELD=VALUE..., or --units, --name or --where and FIELD=VALUE... (see \"eqptool "
       "set --help\")"},
      {{"merge", "A", "B", "C", "--conflicts", "-o", "D"}, kExitError,
       "eqptool: merge: --conflicts writes nothing; -o goes without it (see \"eqptool merge --help\")"},
      {{"set", "A.EQP", "1", "Cost=1", "-o", "x"}, kExitError,
       "eqptool: set: unknown option \"-o\" (see \"eqptool set --help\")"},
      {{"--help"}, kExitOk, "Usage: eqptool COMMAND ARGUMENTS"},
      {{"-h"}, kExitOk, "Usage: eqptool COMMAND ARGUMENTS"},
      {{"export", "--help"}, kExitOk, "Usage: eqptool export FILE.EQP [OPTIONS]"},
      {{"import", "A", "B", "--help"}, kExitOk, "Usage: eqptool import FILE.EQP IN [OPTIONS]"},
      {{"diff", "-h"}, kExitOk, "Usage: eqptool diff A.EQP B.EQP [--shown] [SELECTION]"},
      {{"list", "-h"}, kExitOk, "Usage: eqptool list FILE.EQP [SELECTION] [OPTIONS]"},
      {{"merge", "--help"}, kExitOk, "Usage: eqptool merge BASE.EQP OURS.EQP THEIRS.EQP [-o OUT.EQP]"},
      {{"--version"}, kExitOk, "eqptool " + std::string(EqptoolVersion())},
      {{"-V"}, kExitOk, "eqptool " + std::string(EqptoolVersion())},
  };
  // One stream has to be empty in each case: help and version leave standard error clean for
  // scripts, and an error puts nothing on standard output where a pipe would take it for data.
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.args), c.status) << c.firstLine;
    if (c.status == kExitOk) {
      EXPECT_EQ(out_.str().substr(0, out_.str().find('\n')), c.firstLine);
      EXPECT_EQ(err_.str(), "");
    } else {
      EXPECT_EQ(err_.str(), c.firstLine + "\n");
      EXPECT_EQ(out_.str(), "");
    }
  }
  // The version names the licence on a line of its own.
  ASSERT_EQ(Run({"--version"}), kExitOk);
  EXPECT_EQ(out_.str(), "eqptool " + std::string(EqptoolVersion()) + "\nMIT licence <https://opensource.org/licenses/MIT>\n");
  // Help lists each option of the command in both forms.
  ASSERT_EQ(Run({"export", "-h"}), kExitOk);
  for (const char* form : {"-o, --output FILE", "-s, --shown", "-f, --format FORMAT", "-u, --units LIST", "--name TEXT"}) {
    EXPECT_NE(out_.str().find(form), std::string::npos) << form;
  }
  // Every help fits a terminal of 80 columns.
  for (const char* command : {"--help", "export", "import", "diff", "show", "list", "set", "merge"}) {
    std::vector<std::string> args{command};
    // "--help" by itself asks for the main help; a command needs it as a second argument.
    if (args[0] != "--help") args.push_back("--help");
    ASSERT_EQ(Run(args), kExitOk) << command;
    std::istringstream lines(out_.str());
    for (std::string line; std::getline(lines, line);) {
      // Counts characters, not bytes, by leaving out UTF-8 continuation bytes, whose top bits are
      // 10. For the bytes C3 A9 of one accented letter, C3 is counted and A9 is not.
      const auto characters = std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
      EXPECT_LE(characters, 80) << command << ": " << line;
    }
  }
}

TEST_F(EqptoolTest, OptionFormsAndDashes) {
  WriteFileBytes(Path("A.EQP"), MakeEquipmentFile({.unitCount = 6}));
  // Made with the same count and the default seed as A.EQP, so each of the forms below must give
  // the same CSV.
  WriteFileBytes(Path("-dash.EQP"), MakeEquipmentFile({.unitCount = 6}));
  ASSERT_EQ(Run({"export", Path("A.EQP")}), kExitOk);
  const std::string csv = out_.str();
  const std::string out = Path("out.csv");
  // A value may follow its option as the next word, be joined to the short form, or stand behind
  // an equals sign in the long form. Options may come before or after the file.
  const std::vector<std::vector<std::string>> forms = {
      {"export", Path("A.EQP"), "-o", out},
      {"export", "-o" + out, Path("A.EQP")},
      {"export", "--output", out, Path("A.EQP")},
      {"export", Path("A.EQP"), "--output=" + out},
      {"export", "--out=" + out, Path("A.EQP")},  // a unique abbreviation
      {"export", "-o", out, "--", Path("-dash.EQP")},
  };
  for (const auto& args : forms) {
    // Without this the file from the form before would satisfy the comparison even if this one
    // wrote nothing.
    std::filesystem::remove(out);
    EXPECT_EQ(Run(args), kExitOk) << args[2] << err_.str();
    EXPECT_EQ(ReadFileBytes(out), csv) << args[2];
  }
  // "-" is standard output for export and standard input for import.
  EXPECT_EQ(Run({"export", Path("A.EQP"), "-o", "-"}), kExitOk);
  EXPECT_EQ(out_.str(), csv);
  // The second argument of Run is the text the command reads from standard input.
  EXPECT_EQ(Run({"import", Path("A.EQP"), "-", "--dry-run"}, "index,Cost\n2,7\n"), kExitOk) << err_.str();
  EXPECT_NE(out_.str().find("  Cost: "), std::string::npos) << out_.str();
  // A unit that does not exist is a problem in the data here and gives kExitDifferent, while the
  // same mistake in --units is one of usage. The source is called "standard input", not by its
  // dash.
  EXPECT_EQ(Run({"import", "--dry-run", Path("A.EQP"), "-"}, "index,Cost\n9,7\n"), kExitDifferent);
  EXPECT_EQ(err_.str().substr(0, err_.str().find('\n')),
            "standard input:2: column index: unit 9 does not exist: the file has units 1 to 6");
  // After "--" an option is a name like any other.
  EXPECT_EQ(Run({"export", "--", Path("A.EQP"), "--shown"}), kExitError);
}

// A script reads these lists, so they are compared whole. A known field without fixed texts, such
// as Cost, gives an empty list and kExitOk; ReleaseMonth and RawByte31 are errors. The label from
// the form, "target type", works as well as the column name. "Ground" is listed once although two
// codes show it.
TEST_F(EqptoolTest, ListLabelsAndFormatsGiveWhatTheCompletionOffers) {
  // After FIELD=: every text that set --shown takes, as it takes it; after --format and for a
  // file of a format: the formats of the command, each with the end of its files' names.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
  } cases[] = {
      {{"--list-labels", "TargetType"}, kExitOk, "soft target\nhard target\nair target\nsea target\n"},
      {{"--list-labels", "AirStat"}, kExitOk,
       "non air, firing air\ntactical bomber\nlight level bomber\nheavy level bomber\n"},
      {{"--list-labels", "StandardLocation"}, kExitOk, "Air\nGround\n"},
      {{"--list-labels", "Cost"}, kExitOk, ""},
      {{"--list-labels", "ReleaseDate"}, kExitOk, ""},
      {{"--list-labels", "target type"}, kExitOk, "soft target\nhard target\nair target\nsea target\n"},
      {{"--list-labels", "ReleaseMonth"}, kExitError, ""},
      {{"--list-labels", "RawByte31"}, kExitError, ""},
      {{"--list-labels"}, kExitError, ""},
      {{"--list-labels", "Type", "Cost"}, kExitError, ""},
      {{"--list-formats", "export"}, kExitOk, "csv .csv\njson .json\njsonl .jsonl\ntable .txt\n"},
      {{"--list-formats", "list"}, kExitOk, "csv .csv\njson .json\njsonl .jsonl\ntable .txt\n"},
      {{"--list-formats", "import"}, kExitOk, "csv .csv\njson .json\njsonl .jsonl\n"},
      {{"--list-formats", "diff"}, kExitError, ""},
      {{"--list-formats", "frob"}, kExitError, ""},
      {{"--list-formats"}, kExitError, ""},
      {{"--list-formats", "export", "import"}, kExitError, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.args), c.status) << c.args.back();
    EXPECT_EQ(out_.str(), c.out) << c.args.back();
    // Messages belong to failures only: standard error is empty exactly when the status is
    // kExitOk.
    EXPECT_EQ(err_.str().empty(), c.status == kExitOk) << c.args.back() << err_.str();
  }
  // Each coded column's every text, set through --shown, shows as that text again.
  WriteFileBytes(Path("A.EQP"), MakeEquipmentFile({.unitCount = 3}));
  // Checks that the list, set and show agree with each other. A field without texts passes through
  // the inner loop zero times.
  for (const UnitField& field : kUnitFields) {
    ASSERT_EQ(Run({"--list-labels", std::string(field.name)}), kExitOk);
    std::istringstream texts(out_.str());
    for (std::string text; std::getline(texts, text);) {
      ASSERT_EQ(Run({"set", Path("A.EQP"), "2", std::string(field.name) + "=" + text, "--shown"}), kExitOk)
          << text << err_.str();
      ASSERT_EQ(Run({"show", Path("A.EQP"), "2"}), kExitOk);
      const std::string shown = out_.str();
      // The newline and the two blanks in front keep the label from being found inside a longer
      // one.
      const std::size_t line = shown.find("\n  " + std::string(field.label) + ":");
      ASSERT_NE(line, std::string::npos) << field.label << "\n" << shown;
      const std::size_t end = shown.find('\n', line + 1);
      // The value starts behind one newline, two blanks, the label and a colon, which is 4 plus
      // the label's length: for the 4 letters of Type that is line + 8. TrimBlanks takes off the
      // blanks that line up the values.
      EXPECT_EQ(TrimBlanks(std::string_view(shown).substr(line + 4 + field.label.size(), end - line - 4 - field.label.size())), text)
          << field.name;
    }
  }
}

}  // namespace
}  // namespace kest
