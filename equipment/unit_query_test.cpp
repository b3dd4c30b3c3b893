/*
 * Runs the selection language from expression text to selected units over a table of six made-up
 * units. FixtureTable turns the rows of kFixture into units, and Selected parses a list of
 * expressions, tests the units against them and writes the numbers of those that hold as a string.
 * One list of cases pairs expressions with the expected numbers, another pairs malformed ones with
 * the exact message. Both name a reading, stored or shown, since the same text can be good in one
 * and refused in the other. The expected numbers rest on the order and values of the fixture rows,
 * so changing a row affects many cases.
 */
#include "equipment/unit_query.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

// Rows must name their values in the order of these members, as designated initializers require.
// The values are the stored ones: a `type` of 1 is what shown terms call Tank.
struct FixtureUnit {
  // The byte 0x8E in the third name is Ä in code page 437. Matching turns it into ä, as it does
  // the UTF-8 bytes C3 84 of an expression, so name~ÄSK finds unit 3.
  std::string_view name;  ///< code page 437
  std::int16_t type;
  std::int16_t softAttack;
  // A stored 20 is shown as 240 and 8 as 96, so Cost>100 in shown terms leaves out unit 3.
  std::int16_t cost;      ///< stored, in twelves
  std::int16_t movement;
  // For a comparison, month and year become one number, year * 65536 + month + 32768. 12.39 gives
  // 2588684 and 1.40 gives 2654209, so 12.39 comes first although its month is higher.
  std::int16_t month;
  std::int16_t year;
  // Both 0 and 5 show as "Ground", so the shown text finds five units, while the stored number 5
  // finds unit 3 alone.
  std::int16_t location;
  // Wider than the fields above because 40000 is past the 32767 that a std::int16_t holds. The
  // default lets the other rows leave it out.
  std::int32_t image = 0;
  std::uint8_t rawByte31 = 0;
};

// Tank and Submarine, a unit whose name has a capital outside A to Z, a coded Type that has
// no text, a Standard Location of 5 that shows as "Ground", a name with a "|" in it.
constexpr FixtureUnit kFixture[] = {
    {.name = "Panzer IV", .type = 1, .softAttack = 10, .cost = 20, .movement = 6, .month = 6, .year = 41, .location = 0},
    {.name = "Sea Wolf", .type = 11, .softAttack = 4, .cost = 30, .movement = 4, .month = 12, .year = 39, .location = 1,
     .image = 40000},
    {.name = "\x8Esk Recon", .type = 2, .softAttack = 12, .cost = 8, .movement = 12, .month = 1, .year = 42, .location = 5},
    {.name = "tiger", .type = 1, .softAttack = 12, .cost = 40, .movement = 5, .month = 7, .year = 40, .location = 0,
     .rawByte31 = 7},
    {.name = "Oddity", .type = 25, .softAttack = 0, .cost = 0, .movement = 0, .month = 1, .year = 40, .location = 0},
    {.name = "A|B", .type = 0, .softAttack = 0, .cost = 0, .movement = 0, .month = 1, .year = 35, .location = 0},
};

// Keeps the order of the rows, so the first row becomes unit 1; the expected lists use these
// numbers.
UnitTable FixtureTable() {
  UnitTable table;
  for (const FixtureUnit& f : kFixture) {
    Unit unit;
    unit.Name = std::string(f.name);
    // The filling must not disturb a match: NameText strips the NULs at the end, so the padded
    // "A|B" still equals a|b. A NUL left in place would become the character U+2400 and the
    // equality would fail.
    PadNameWithNuls(unit.Name);
    unit.Stats.Type = f.type;
    unit.Stats.SoftAttack = f.softAttack;
    unit.Stats.Cost = f.cost;
    unit.Stats.Movement = f.movement;
    unit.Stats.ReleaseMonth = f.month;
    unit.Stats.ReleaseYear = f.year;
    unit.Stats.StandardLocation = f.location;
    unit.Stats.ImageNumber = f.image;
    // Expressions call this byte RawByte31, counting from 1 where the member counts from 0.
    unit.ByteAt30 = f.rawByte31;
    table.Units.push_back(unit);
  }
  return table;
}

// The phrases end a message when a value fails in these terms but can be read in the other ones. A
// stored reading can use only switchToShown; with both filled in, a mix-up of the two would change
// the message.
constexpr QueryReading kStored = {.terms = ValueTerms::Stored,
                                  .switchToShown = "read with --shown",
                                  .switchToStored = "read without --shown"};
// Here the second attempt is in stored terms and takes switchToStored: Cost=100 is refused as no
// multiple of 12, but 100 lies within the stored range 0 to 255.
constexpr QueryReading kShown = {.terms = ValueTerms::Shown,
                                 .switchToShown = "read with --shown",
                                 .switchToStored = "read without --shown"};

/// The units that hold every expression, as "1 3 4".
std::string Selected(const UnitTable& table, std::span<const std::string_view> expressions, const QueryReading& reading) {
  // The whole list is parsed once, before the first unit is looked at, and the same queries then
  // serve for every unit.
  std::vector<UnitQuery> queries;
  for (std::string_view expression : expressions) {
    ParsedQuery parsed = ParseUnitQuery(expression, reading);
    // This text never equals a list of numbers, so a case whose expression does not parse fails
    // and shows the message. The first bad expression ends the reading.
    if (!parsed.problem.empty()) return "problem: " + parsed.problem;
    queries.push_back(std::move(parsed.query));
  }
  std::string units;
  // Units are numbered from 1 up to and including the count. The number is also passed on as the
  // unit's index, which is what index>4 compares.
  for (int unit = 1; unit <= UnitCount(table); ++unit) {
    if (UnitMatchesAll(queries, UnitAt(table, unit), unit)) units += (units.empty() ? "" : " ") + std::to_string(unit);
  }
  return units;
}

struct MatchCase {
  std::string_view expression;
  // Decides what a number in the expression means: Cost=20 in stored terms and Cost=240 in shown
  // terms both find unit 1.
  const QueryReading* reading;
  std::string_view units;  ///< the units that hold it
};

// Every operator on a number, a label, a name and a date, in stored and in shown terms.
constexpr MatchCase kMatches[] = {
    // A number: Soft Attack 10, 4, 12, 12, 0, 0.
    {.expression = "SoftAttack=12", .reading = &kStored, .units = "3 4"},
    {.expression = "SoftAttack!=12", .reading = &kStored, .units = "1 2 5 6"},
    {.expression = "SoftAttack<10", .reading = &kStored, .units = "2 5 6"},
    {.expression = "SoftAttack<=10", .reading = &kStored, .units = "1 2 5 6"},
    {.expression = "SoftAttack>10", .reading = &kShown, .units = "3 4"},
    {.expression = "SoftAttack>=10", .reading = &kShown, .units = "1 3 4"},
    {.expression = "SoftAttack~1", .reading = &kStored, .units = "1 3 4"},
    {.expression = "SoftAttack=4|0", .reading = &kStored, .units = "2 5 6"},
    {.expression = "SoftAttack!=4|0", .reading = &kStored, .units = "1 3 4"},
    {.expression = "Soft Attack >= 12", .reading = &kStored, .units = "3 4"},
    // Cost: stored 20, 30, 8, 40, 0, 0; shown twelve times that.
    {.expression = "Cost=20", .reading = &kStored, .units = "1"},
    {.expression = "Cost=240", .reading = &kShown, .units = "1"},
    {.expression = "Cost<30", .reading = &kStored, .units = "1 3 5 6"},
    {.expression = "Cost>100", .reading = &kShown, .units = "1 2 4"},
    {.expression = "Cost>=360", .reading = &kShown, .units = "2 4"},
    {.expression = "Cost~36", .reading = &kShown, .units = "2"},
    {.expression = "ImageNumber>=1,000", .reading = &kShown, .units = "2"},
    {.expression = "ImageNumber=40000.00", .reading = &kStored, .units = "2"},
    // A label: Tank, Submarine, Recon, Tank, code 25, Infantry.
    {.expression = "Type=1", .reading = &kStored, .units = "1 4"},
    {.expression = "Type<5", .reading = &kStored, .units = "1 3 4 6"},
    {.expression = "Type~1", .reading = &kStored, .units = "1 2 4"},
    {.expression = "Type=tank", .reading = &kShown, .units = "1 4"},
    {.expression = "type=TANK|recon", .reading = &kShown, .units = "1 3 4"},
    {.expression = "Type!=Tank|Recon", .reading = &kShown, .units = "2 5 6"},
    {.expression = "Type<Recon", .reading = &kShown, .units = "5 6"},
    {.expression = "Type<=recon", .reading = &kShown, .units = "3 5 6"},
    {.expression = "Type>Recon", .reading = &kShown, .units = "1 2 4"},
    {.expression = "Type>=Submarine", .reading = &kShown, .units = "1 2 4"},
    {.expression = "Type~AN", .reading = &kShown, .units = "1 4 6"},
    {.expression = "Type=Code 25", .reading = &kShown, .units = "5"},
    {.expression = "Standard Location=ground", .reading = &kShown, .units = "1 3 4 5 6"},
    {.expression = "StandardLocation=5", .reading = &kStored, .units = "3"},
    // A name, in any letter case, the capital beyond A to Z included.
    {.expression = "name=panzer iv", .reading = &kStored, .units = "1"},
    {.expression = "Name=PANZER IV|Tiger", .reading = &kShown, .units = "1 4"},
    {.expression = "name!=tiger", .reading = &kStored, .units = "1 2 3 5 6"},
    {.expression = "name<Sea Wolf", .reading = &kStored, .units = "1 5 6"},
    {.expression = "name<=sea wolf", .reading = &kStored, .units = "1 2 5 6"},
    {.expression = "name>Sea Wolf", .reading = &kStored, .units = "3 4"},
    {.expression = "name>=TIGER", .reading = &kStored, .units = "3 4"},
    {.expression = "name~WOLF", .reading = &kStored, .units = "2"},
    {.expression = "name~\xC3\x84SK", .reading = &kShown, .units = "3"},
    {.expression = "name=a\\|b", .reading = &kStored, .units = "6"},
    {.expression = "name~\\|", .reading = &kStored, .units = "6"},
    // A date: 6.41, 12.39, 1.42, 7.40, 1.40, 1.35; a later year counts before any month.
    {.expression = "ReleaseDate=6.41", .reading = &kShown, .units = "1"},
    {.expression = "ReleaseDate!=6.41|12.39", .reading = &kShown, .units = "3 4 5 6"},
    {.expression = "ReleaseDate<1.40", .reading = &kShown, .units = "2 6"},
    {.expression = "ReleaseDate<=1.40", .reading = &kShown, .units = "2 5 6"},
    {.expression = "ReleaseDate>7.40", .reading = &kShown, .units = "1 3"},
    {.expression = "Release Date>=06.41", .reading = &kStored, .units = "1 3"},
    {.expression = "ReleaseDate~.4", .reading = &kShown, .units = "1 3 4 5"},
    {.expression = "ReleaseYear=40", .reading = &kShown, .units = "4 5"},
    {.expression = "ReleaseMonth>6", .reading = &kStored, .units = "2 4"},
    // The index and a kept byte.
    {.expression = "index>4", .reading = &kStored, .units = "5 6"},
    {.expression = "RawByte31=7", .reading = &kShown, .units = "4"},
};

// The terms also decide how a label compares. Stored Type<5 compares codes and finds 1, 2, 1 and 0
// in units 1, 3, 4 and 6. Shown Type<Recon compares texts in small letters: "code 25" and
// "infantry" come before "recon", "submarine" and "tank" after it, which gives units 5 and 6.
TEST(UnitQuery, EveryOperatorOnEveryKindOfValue) {
  const UnitTable table = FixtureTable();
  for (const MatchCase& c : kMatches) {
    const std::string_view expressions[] = {c.expression};
    // With !=, none of the alternatives may fit: SoftAttack!=4|0 leaves the units with 10, 12 and
    // 12. With ~, a number is searched by its digits: stored Type~1 finds 1, 11 and 1 but not 2,
    // 25 or 0.
    EXPECT_EQ(Selected(table, expressions, *c.reading), c.units) << c.expression;
  }
}

TEST(UnitQuery, SeveralExpressionsMustAllHold) {
  const UnitTable table = FixtureTable();
  // Type=Tank holds for units 1 and 4, and their dates 6.41 and 7.40 lie before 1.42 because the
  // year counts first.
  const std::string_view tanksBefore42[] = {"Type=Tank", "ReleaseDate<1.42"};
  EXPECT_EQ(Selected(table, tanksBefore42, kShown), "1 4");
  // Movement is above 10 in unit 3 alone, and that unit is a Recon, so the two expressions have no
  // unit in common.
  const std::string_view none[] = {"Type=Tank", "Movement>10"};
  // An empty result also shows that both expressions parsed, since a problem would give a text
  // that starts with "problem: ".
  EXPECT_EQ(Selected(table, none, kShown), "");
}

// The message is compared as a whole, so a change to its wording, its column or the list of
// operators has to be made here too.
struct ProblemCase {
  std::string_view expression;
  const QueryReading* reading;
  // Columns count characters from 1, not bytes: in name>Äsk|x the "|" is the tenth byte but the
  // ninth character, hence column 9.
  std::string_view problem;
};

// Without the phrases the hint stops early: Cost=100 ends with "it is a stored value" and nothing
// after it.
constexpr QueryReading kShownUnworded = {.terms = ValueTerms::Shown};

// Each malformed form: the expression, the column and what was expected, on one line.
constexpr ProblemCase kProblems[] = {
    {.expression = "", .reading = &kStored, .problem = R"("": column 1: expected FIELD OP VALUE, as Movement>10)"},
    {.expression = "Movement10", .reading = &kStored,
     .problem = R"("Movement10": column 11: expected an operator after the field: =, !=, <, <=, >, >= or ~)"},
    {.expression = " =5", .reading = &kStored, .problem = R"(" =5": column 2: expected a field name before "=")"},
    {.expression = "Type!Tank", .reading = &kShown, .problem = R"("Type!Tank": column 6: expected "=" after "!")"},
    {.expression = "Movement>", .reading = &kStored, .problem = R"("Movement>": column 10: expected a value after ">")"},
    {.expression = "Movement>>10", .reading = &kStored,
     .problem = R"("Movement>>10": column 10: expected a value after ">", found ">"; the operators are =, !=, <, <=, >, >= or ~)"},
    {.expression = "Type== Tank", .reading = &kShown,
     .problem = R"("Type== Tank": column 6: expected a value after "=", found "="; the operators are =, !=, <, <=, >, >= or ~)"},
    {.expression = "Type=Tank|", .reading = &kShown, .problem = R"("Type=Tank|": column 11: expected a value after "|")"},
    {.expression = "Type=|Tank", .reading = &kShown, .problem = R"("Type=|Tank": column 6: expected a value after "=")"},
    {.expression = "Type=Tank| |Recon", .reading = &kShown,
     .problem = R"("Type=Tank| |Recon": column 12: expected a value after "|")"},
    {.expression = "Movement<3|5", .reading = &kStored,
     .problem = R"("Movement<3|5": column 11: expected one value after "<": alternatives with "|" go with =, != and ~)"},
    {.expression = "name>\xC3\x84sk|x", .reading = &kStored,
     .problem = "\"name>\xC3\x84sk|x\": column 9: expected one value after \">\": alternatives with \"|\" go with =, != and ~"},
    {.expression = "  SoftAtack=3", .reading = &kStored,
     .problem = R"("  SoftAtack=3": column 3: unknown field "SoftAtack"; did you mean SoftAttack?)"},
    {.expression = "Movement=ten", .reading = &kStored,
     .problem = R"("Movement=ten": column 10: "ten" is not a whole number)"},
    {.expression = "Movement>=300", .reading = &kShown,
     .problem = R"("Movement>=300": column 11: 300 is out of range 0 to 255)"},
    {.expression = "name=\xFF", .reading = &kStored,
     .problem = R"("name=\xff": column 6: "\xff" is not valid UTF-8)"},
    {.expression = "ReleaseDate>=6.4", .reading = &kShown,
     .problem = R"("ReleaseDate>=6.4": column 14: "6.4" has a one-digit year: it could be 6.40 or 6.04; write the year with two digits)"},
    {.expression = "ReleaseDate<641", .reading = &kStored,
     .problem = R"("ReleaseDate<641": column 13: "641" is not a date: month, "." and two-digit year, as 6.41)"},
    {.expression = "TargetType=soft", .reading = &kShown,
     .problem = R"("TargetType=soft": column 12: "soft" is not a text of TargetType: one of "soft target", "hard target", "air target", "sea target" (or "code N" for another code))"},
    // A value that fits only the other terms says so.
    {.expression = "Cost=264", .reading = &kStored,
     .problem = R"("Cost=264": column 6: 264 is out of range 0 to 255; it is a value as the editor shows it, read with --shown)"},
    {.expression = "Cost>264", .reading = &kStored,
     .problem = R"("Cost>264": column 6: 264 is out of range 0 to 255; it is a value as the editor shows it, read with --shown)"},
    {.expression = "Cost=265", .reading = &kStored, .problem = R"("Cost=265": column 6: 265 is out of range 0 to 255)"},
    {.expression = "Cost=2,400", .reading = &kStored,
     .problem = R"("Cost=2,400": column 6: "2,400" is not a whole number; it is a value as the editor shows it, read with --shown)"},
    {.expression = "Cost=100", .reading = &kShown,
     .problem = R"("Cost=100": column 6: 100 is not a multiple of 12: the file keeps Cost in steps of 12; it is a stored value, read without --shown)"},
    {.expression = "Cost=100", .reading = &kShownUnworded,
     .problem = R"("Cost=100": column 6: 100 is not a multiple of 12: the file keeps Cost in steps of 12; it is a stored value)"},
    {.expression = "Cost<=3061", .reading = &kShown,
     .problem = R"("Cost<=3061": column 7: 3061 is out of range 0 to 3060)"},
    {.expression = "Type=Tank", .reading = &kStored,
     .problem = R"("Type=Tank": column 6: "Tank" is not a whole number; it is a value as the editor shows it, read with --shown)"},
    {.expression = "Type~tank", .reading = &kStored,
     .problem = R"("Type~tank": column 6: "tank" cannot be part of a number; it is a value as the editor shows it, read with --shown)"},
    {.expression = "TargetType=Air Target|2", .reading = &kShown,
     .problem = R"("TargetType=Air Target|2": column 23: "2" is not a text of TargetType: one of "soft target", "hard target", "air target", "sea target" (or "code N" for another code); it is a stored value, read without --shown)"},
    // Control characters of the expression are written out, not printed.
    {.expression = "Type\x1b=1", .reading = &kStored,
     .problem = R"("Type\x1b=1": column 1: unknown field "Type\x1b"; did you mean Type?)"},
};

// Parsing stops at the first problem, so an expression gives one message. For an absent value the
// column is where it would have started: in Type=Tank| |Recon the blank is skipped, which leads to
// the second "|" at column 12.
TEST(UnitQuery, MalformedExpressionsSayWhatAndWhere) {
  for (const ProblemCase& c : kProblems) {
    // The hint about the other terms needs a second reading that succeeds. 264 is over the stored
    // limit of 255 but is 22 * 12 and within the shown range up to 3060, so Cost=264 gets the
    // hint. 265 is no multiple of 12, so Cost=265 does not.
    EXPECT_EQ(ParseUnitQuery(c.expression, *c.reading).problem, c.problem) << c.expression;
  }
}

}  // namespace
}  // namespace kest
