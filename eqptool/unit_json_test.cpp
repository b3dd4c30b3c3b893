/*
 * Checks the JSON form of the unit tables in both directions and both layouts, one array or one
 * object a line. Tables are exported to text, read back as rows and handed to CheckRows, whose
 * problems, changed units and edited table show what the trip did to the data. Separate tests hold
 * the text to its exact shape and faulty inputs to the messages and line numbers they must give.
 */
#include "eqptool/unit_json.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tools/demo_file.h"

namespace kest {
namespace {

using Problems = std::vector<std::string>;

/// Demo units with names JSON must escape and values only a damaged file has.
UnitTable OddUnits() {
  UnitTable table = MakeDemoTable({.unitCount = 6, .seed = 8});
  // The length 13 counts each escape as one byte, and seven zeros fill the name to 20. JSON must
  // escape the quotes, the backslash and the control byte, but not the slash.
  UnitAt(table, 1).Name = std::string("Say \"hi\" \\ /\x01", 13) + std::string(7, '\0');
  // Without the length 3 the string would end at the zero and hold just "A".
  UnitAt(table, 2).Name = std::string("A\0B", 3) + std::string(17, '\0');
  // These high bytes are not valid UTF-8 as they stand, and the library's dump() throws on such
  // text, so the name must be converted before it gets there.
  UnitAt(table, 3).Name = "\x82t\x82 \xE1 \x9C       ";
  UnitAt(table, 4).Stats.Type = 200;
  UnitAt(table, 4).Stats.StandardLocation = 9;
  UnitAt(table, 4).Stats.ReleaseMonth = 255;
  UnitAt(table, 4).Stats.LastYear = 123;
  // The largest 16-bit number, which a signed or narrower type on the way would change.
  UnitAt(table, 5).Stats.ImageNumber = 65535;
  UnitAt(table, 5).Stats.Cost = 255;
  return table;
}

TEST(ExportJson, ImportsBackToTheSameBytesInEveryForm) {
  const UnitTable table = OddUnits();
  // Not zeroed, despite the name: another seed gives other values, so a column lost on the way can
  // show up in the record comparison.
  UnitTable zeros = MakeDemoTable({.unitCount = 6, .seed = 99});
  for (const bool lines : {false, true}) {
    for (const bool shown : {false, true}) {
      const std::string json = ExportJson(table, ColumnsOf(shown), AllUnits(table), lines);
      // Read back over the table it came from, the text must change nothing, in the shown form as
      // in the stored one.
      const ImportCheck same = CheckRows(table, ReadJsonRows(json, "t.json", ColumnsOf(shown), lines));
      EXPECT_EQ(same.problems, Problems{}) << json;
      EXPECT_EQ(same.changedUnits, std::vector<int>{}) << json;
      if (shown) continue;  // shown "Ground" keeps whatever code the other file had
      // Into a file with other values, every byte comes across.
      const ImportCheck other = CheckRows(zeros, ReadJsonRows(json, "t.json", ColumnsOf(false), lines));
      ASSERT_EQ(other.problems, Problems{});
      for (int unit = 1; unit <= 6; ++unit) {
        EXPECT_EQ(BuildRecord(UnitAt(other.edited, unit)), BuildRecord(UnitAt(table, unit)));
      }
    }
  }
}

TEST(ExportJson, OneArrayOrOneObjectALineWithNumbersAndTexts) {
  UnitTable table = MakeDemoTable({.unitCount = 3, .seed = 2});
  // Stored 133 is shown as 1596, twelve times as much, so the check below can tell the two apart.
  UnitAt(table, 2).Stats.Cost = 133;
  UnitAt(table, 2).Stats.Type = 9;
  const std::string array = ExportJson(table, ColumnsOf(true), {2, 3}, false);
  // Keys must come in column order: ordered_json keeps them as inserted, where the library's plain
  // json would sort them.
  EXPECT_TRUE(array.starts_with("[\n{\"index\":2,\"name\":\"" + DemoUnitName(2, 2) + "\",\"Type\":\"Tactical Bomber\","))
      << array;
  EXPECT_NE(array.find(",\"Cost\":1596,"), std::string::npos) << array;
  EXPECT_NE(array.find("},\n{\"index\":3,"), std::string::npos);
  EXPECT_TRUE(array.ends_with("}\n]\n"));
  const std::string lines = ExportJson(table, ColumnsOf(false), {1}, true);
  EXPECT_TRUE(lines.starts_with("{\"index\":1,")) << lines;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1);
  // With no units the loop over objects never runs, and the brackets alone remain a valid empty
  // array.
  EXPECT_EQ(ExportJson(table, ColumnsOf(false), {}, false), "[\n]\n");
}

TEST(ReadJsonRows, ReportsEveryProblemWithTheLineOfItsObject) {
  const struct {
    std::string_view json;
    bool lines;
    Problems problems;
  } cases[] = {
      // What a pretty printer writes: each object's problems name the line of its "{".
      {"[\n  {\n    \"index\": 1,\n    \"Type\": 300\n  },\n  {\n    \"index\": 2, \"Cost\": \"x\"\n  }\n]\n", false,
       {"in.json:2: column Type: 300 is out of range 0 to 255", "in.json:6: column Cost: \"x\" is not a whole number"}},
      {"{\"index\":1,\"Type\":2}\n\n  \n{\"index\":7}\n", true,
       {"in.json:4: column index: unit 7 does not exist: the file has units 1 to 5"}},
      {"[{\"index\":1},{\"index\":1}]", false, {"in.json:1: column index: unit 1 is already on line 1"}},
      {"[{\"index\":1,\"Bogus\":1},{\"index\":2,\"Bogus\":2}]", false, {"in.json:1: column Bogus: unknown column name"}},
      {"[{\"index\":1,\"cost\":1,\"Cost\":2}]", false, {"in.json:1: column Cost: appears more than once"}},
      {"[{\"index\":1,\"ReleaseDate\":\"6.41\",\"Type\":\"Tank\"}]", false,
       {"in.json:1: column ReleaseDate: a column of the editor's view, read with --shown"}},
      {"[{\"Type\":1}]", false, {"in.json:1: column index: missing; it names the unit of each row"}},
      {"[{\"index\":1,\"Type\":1,\"Type\":2}]", false, {"in.json:1: column Type: appears more than once"}},
      {"[{\"index\":1,\"Type\":null}]", false, {"in.json:1: column Type: null is neither a number nor a text"}},
      {"[{\"index\":1,\"StandardLocation\":true}]", false,
       {"in.json:1: column StandardLocation: true is a truth value, not a number of the file: write 1"}},
      {"[{\"index\":1,\"StandardLocation\":false}]", false,
       {"in.json:1: column StandardLocation: false is a truth value, not a number of the file: write 0"}},
      // A number is named as the JSON writes it, bare; a text in its quotes.
      {"[{\"index\":1,\"Type\":1.5}]", false, {"in.json:1: column Type: 1.5 is not a whole number"}},
      {"[{\"index\":1,\"Type\":\"3.5\"}]", false, {"in.json:1: column Type: \"3.5\" is not a whole number"}},
      {"[{\"index\":1.5}]", false, {"in.json:1: column index: 1.5 is not a whole number"}},
      {"[{\"index\":1.0,\"Type\":23.0,\"Cost\":6.00}]", false, {}},
      {"[{\"index\":1,\"Type\":2.50}]", false, {"in.json:1: column Type: 2.50 is not a whole number"}},
      {"[{\"index\":\"2\",\"Type\":\"3\"}]", false, {}},
      {"[{\"index\":1,\"Type\":[1]}]", false, {"in.json:1: column Type: a value must be a number or a text"}},
      {"{\"index\":1}", false, {"in.json:1: the JSON text must be one array of objects, one object a unit"}},
      {"[1]", false, {"in.json:1: the JSON text must be one array of objects, one object a unit"}},
      {"[{\"index\":1}]", true, {"in.json:1: each line must be one object, one object a unit"}},
      {"[\n{\"index\":1},\n{\"index\":2,}\n]", false,
       {"in.json:3: not valid JSON: syntax error while parsing object key - unexpected '}'; expected string literal"}},
      {"{\"index\":1}\n{\"index\":\n", true,
       {"in.json:2: not valid JSON: syntax error while parsing value - unexpected end of input; expected '[', '{', or "
        "a literal"}},
      {"[{\"index\":1,\"name\":\"\xFF\"}]", false,
       {"in.json:1: not valid JSON: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last "
        "read: '\"\\xff'"}},  // the stray byte escaped, as every message's
  };
  // The message for index 7, "units 1 to 5", rests on this count.
  const UnitTable table = MakeDemoTable({.unitCount = 5, .seed = 3});
  for (const auto& c : cases) {
    // Lists are compared whole and in order, so Bogus reported for both rows would fail like a
    // missing problem. An empty list means the text is accepted, as with 1.0 and 6.00.
    EXPECT_EQ(CheckRows(table, ReadJsonRows(c.json, "in.json", ColumnsOf(false), c.lines)).problems, c.problems)
        << c.json;
  }
}

}  // namespace
}  // namespace kest
