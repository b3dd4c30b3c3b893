/*
 * Checks selection and lookup against one small table whose names are all set here, with repeats,
 * mixed letter case, a non-ASCII capital and a name made of digits. Each test runs a list of cases
 * and compares both the units and the exact problem text, so a change of wording in the messages
 * shows up here too.
 */
#include "eqptool/unit_select.h"

#include <gtest/gtest.h>

#include "tools/demo_file.h"

namespace kest {
namespace {

/// Twelve demo units, some renamed so that names repeat and letter case differs.
UnitTable TwelveUnits() {
  UnitTable table = MakeDemoTable({.unitCount = 12, .seed = 4});
  const auto rename = [&](int unit, std::string name) {
    PadNameWithNuls(name);
    UnitAt(table, unit).Name = name;
  };
  // Every unit gets a plain name first, so no expected result depends on the names the demo table
  // comes with. The renames below then replace some of them.
  for (int unit = 1; unit <= 12; ++unit) rename(unit, "Unit " + std::to_string(unit));
  rename(2, "Heavy Tank");
  rename(5, "Light TANK");
  rename(7, "Heavy Tank");
  rename(9, "\x90lan Rifles");  // É, a capital outside ASCII
  rename(10, "12");             // a name that looks like an index
  // The length is given because the literal holds NULs, at the first of which a plain C string
  // would end: 8 characters of name, 2 blanks, 2 NULs and 1 blank make 13.
  rename(11, std::string("Palo Gun  \0\0 ", 13));
  return table;
}

TEST(SelectUnits, RangesListsNamePartsAndExpressionsTogetherInFileOrder) {
  // Fields a case leaves out are empty, so a good case also demands an empty problem and a bad one
  // demands that no units come back, even when part of its list was valid, as in "1,".
  const struct {
    std::string_view list;
    bool nameGiven;
    std::string_view name;
    std::vector<std::string> where;
    std::vector<int> units;
    std::string_view problem;
  } cases[] = {
      {.list = "", .units = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {.list = "3", .units = {3}},
      {.list = "10-12,3,2-4", .units = {2, 3, 4, 10, 11, 12}},
      {.list = "5-5", .units = {5}},
      {.nameGiven = true, .name = "tank", .units = {2, 5, 7}},
      {.list = "1-6", .nameGiven = true, .name = "TANK", .units = {2, 5}},
      {.nameGiven = true, .name = "\u00e9lan", .units = {9}},
      {.nameGiven = true, .name = "no such", .units = {}},
      // Every part given must hold.
      {.list = "1-8", .nameGiven = true, .name = "tank", .where = {"index>=5"}, .units = {5, 7}},
      {.where = {"name~TANK", "index!=5|7"}, .units = {2}},
      {.where = {"name=heavy tank"}, .units = {2, 7}},
      {.where = {"Movement>200"}, .units = {}},
      // A malformed expression is said before any unit is looked at, and names the option.
      {.list = "0", .where = {"Movement>>1"},
       .problem = "--where \"Movement>>1\": column 10: expected a value after \">\", found \">\"; the operators are "
                  "=, !=, <, <=, >, >= or ~"},
      {.list = "0", .problem = "--units: unit 0 does not exist: the file has units 1 to 12"},
      {.list = "2-13", .problem = "--units: unit 13 does not exist: the file has units 1 to 12"},
      {.list = "4-2", .problem = "--units: 4-2 is not a range: it ends before it starts"},
      {.list = "1,,2", .problem = "--units: \"\" is not a unit or a range of units like 10-20"},
      {.list = "1,", .problem = "--units: \"1\" is not a unit or a range of units like 10-20"},
      {.list = "a-3", .problem = "--units: \"a-3\" is not a unit or a range of units like 10-20"},
      {.list = "-3", .problem = "--units: \"-3\" is not a unit or a range of units like 10-20"},
  };
  const UnitTable table = TwelveUnits();
  for (const auto& c : cases) {
    const UnitSelection selection =
        SelectUnits(table, {.units = c.list, .nameGiven = c.nameGiven, .name = c.name, .where = c.where});
    EXPECT_EQ(selection.problem, c.problem) << c.list << " " << c.name;
    EXPECT_EQ(selection.units, c.units) << c.list << " " << c.name;
  }
}

TEST(FindUnit, AnIndexOrANameAsPeopleTypeIt) {
  // A name far longer than any unit's: compared as far as the longest name goes.
  const std::string longer = "Light Tanks" + std::string(20000, 'x');
  // The suggestions show how ties fall. For "unit 3x", Unit 3 is one edit away and Units 1 and 4
  // are two, so the order is 3, 1, 4. "Light" is five edits from Units 1, 3 and 4 and also from
  // "Light TANK", which as unit 5 comes too late for a place. The very long argument is cut to 11
  // characters, the length of "élan rifles", leaving "light tanks", one edit from unit 5.
  const struct {
    std::string argument;
    int unit;
    std::string problem;
  } cases[] = {
      {.argument = "7", .unit = 7},
      {.argument = "12", .unit = 12},  // an index before a name
      {.argument = "Light TANK", .unit = 5},
      {.argument = "light tank", .unit = 5},
      {.argument = "LIGHT TANK  ", .unit = 5},
      {.argument = "\u00c9lan Rifles", .unit = 9},
      {.argument = "\u00e9LAN rifles", .unit = 9},
      {.argument = "Palo Gun", .unit = 11},  // stored with trailing blanks and NULs
      {.argument = "palo gun ", .unit = 11},
      {.argument = "Ligth Tank",
       .problem = "no unit is named \"Ligth Tank\"; did you mean \"Light TANK\" (5), \"Heavy Tank\" (2), \"Heavy "
                  "Tank\" (7)?"},
      {.argument = "unit 3x",
       .problem = "no unit is named \"unit 3x\"; did you mean \"Unit 3\" (3), \"Unit 1\" (1), \"Unit 4\" (4)?"},
      {.argument = "Light", .problem = "no unit is named \"Light\"; did you mean \"Unit 1\" (1), \"Unit 3\" (3), "
                                       "\"Unit 4\" (4)?"},
      {.argument = longer,
       .problem = "no unit is named \"" + longer + "\"; did you mean \"Light TANK\" (5), \"Heavy Tank\" (2), \"Heavy "
                  "Tank\" (7)?"},
      {.argument = "Heavy Tank", .problem = "\"Heavy Tank\" names 2 units: 2, 7; give one by its index"},
      {.argument = "0", .problem = "unit 0 does not exist: the file has units 1 to 12"},
      {.argument = "13", .problem = "unit 13 does not exist: the file has units 1 to 12"},
  };
  const UnitTable table = TwelveUnits();
  for (const auto& c : cases) {
    const UnitLookup lookup = FindUnit(table, c.argument);
    // The label is cut to 40 characters so that the argument of over 20000 does not flood it.
    EXPECT_EQ(lookup.problem, c.problem) << c.argument.substr(0, 40);
    // Cases that expect a problem leave `unit` at 0, which is no unit's number.
    EXPECT_EQ(lookup.unit, c.unit) << c.argument.substr(0, 40);
  }
}

}  // namespace
}  // namespace kest
