/*
 * Runs tables of written names through FindField, ClosestNames and LabelSpelling and compares what
 * comes back with the expected field, suggestion or spelling. The lookups work on constant tables,
 * so the tests share no state and can run in any order. Two directions are covered: chosen
 * spellings must reach their field, and a walk over the field and record tables must find each
 * entry again by its own names. Error messages are compared as whole strings, so a change of
 * wording in FindField has to be made here too.
 */
#include "equipment/field_names.h"

#include <gtest/gtest.h>

#include <set>

namespace kest {
namespace {

struct SpellingCase {
  std::string_view written;
  std::string_view field;  ///< the column name it names
};

// The column names and the labels, as a modder writes them on a command line or in a header.
constexpr SpellingCase kSpellings[] = {
    {.written = "SoftAttack", .field = "SoftAttack"},
    {.written = "soft attack", .field = "SoftAttack"},
    {.written = "\"Soft Attack\"", .field = "SoftAttack"},
    {.written = "soft_attack", .field = "SoftAttack"},
    {.written = "SOFTATTACK", .field = "SoftAttack"},
    {.written = "  Soft Attack ", .field = "SoftAttack"},
    {.written = "Close/ASW Defense", .field = "CloseDefense"},
    {.written = "close/asw_defense", .field = "CloseDefense"},
    {.written = "closedefense", .field = "CloseDefense"},
    {.written = "Air capability", .field = "AirCapability"},
    {.written = "Release Date", .field = "ReleaseDate"},
    {.written = "releasedate", .field = "ReleaseDate"},
    {.written = "release_month", .field = "ReleaseMonth"},
    {.written = "ReleaseYear", .field = "ReleaseYear"},
    {.written = "Image Number", .field = "ImageNumber"},
    {.written = "Name", .field = "name"},
    {.written = "INDEX", .field = "index"},
    {.written = "raw byte 40", .field = "RawByte40"},
};

TEST(FieldNames, EverySpellingNamesItsField) {
  for (const SpellingCase& c : kSpellings) {
    // The assertion ends the test at the first name that is not found, because the next check
    // reads through the pointer.
    const FieldLookup lookup = FindField(c.written);
    ASSERT_NE(lookup.field, nullptr) << c.written << ": " << lookup.problem;
    EXPECT_EQ(lookup.field->name, c.field) << c.written;
  }
}

// The table is built from the field table and the record layout: every one of them must be
// reachable by its own names, and no two fields may answer to one name.
TEST(FieldNames, EveryValueAnswersToItsNamesAndNoNameToTwoFields) {
  // Addresses are compared, not contents, so the lookup has to give this very row. Both spellings
  // must be found, which also means a row needs a label: FindField answers an empty one with "no
  // field name".
  for (const UnitField& value : kUnitFields) {
    for (std::string_view written : {value.name, value.label}) {
      const FieldLookup lookup = FindField(written);
      ASSERT_NE(lookup.field, nullptr) << written;
      EXPECT_EQ(lookup.field->value, &value) << written;
    }
  }
  // This walk reaches the month and year columns, which have no row of their own among the unit
  // fields.
  for (const RecordField& stored : kRecordFields) {
    const FieldLookup lookup = FindField(stored.name);
    ASSERT_NE(lookup.field, nullptr) << stored.name;
    EXPECT_EQ(lookup.field->stored, &stored) << stored.name;
  }
  // FindField returns the first key that matches, so a key shared by two fields would hide the
  // later one. A failed insert reveals such a clash.
  std::set<std::string> keys;
  for (const FieldName& field : kFieldNames) {
    EXPECT_TRUE(keys.insert(FieldNameKey(field.name)).second) << field.name;
    // A label whose key equals its own name's key is no clash: "Soft Attack" and "SoftAttack" both
    // become SOFTATTACK, and a second insert would fail wrongly.
    if (!field.label.empty() && FieldNameKey(field.label) != FieldNameKey(field.name)) {
      EXPECT_TRUE(keys.insert(FieldNameKey(field.label)).second) << field.label;
    }
  }
}

TEST(FieldNames, ColumnsOfEachTerms) {
  // Pass only names that FindField knows, as the result is dereferenced unchecked. The pointer
  // outlives the temporary lookup because it points into kFieldNames.
  const auto column = [](std::string_view name, ValueTerms terms) { return IsColumnIn(*FindField(name).field, terms); };
  EXPECT_TRUE(column("ReleaseDate", ValueTerms::Shown));
  EXPECT_FALSE(column("ReleaseDate", ValueTerms::Stored));
  EXPECT_TRUE(column("ReleaseMonth", ValueTerms::Stored));
  EXPECT_FALSE(column("ReleaseYear", ValueTerms::Shown));
  for (ValueTerms terms : {ValueTerms::Stored, ValueTerms::Shown}) {
    for (std::string_view name : {"index", "name", "Cost", "Type", "RawByte31"}) EXPECT_TRUE(column(name, terms)) << name;
  }
}

struct UnknownCase {
  std::string_view written;
  std::string_view problem;
};

// The message repeats the name as it was typed. "Close ASW Defence" is 2 edits from the label's
// 16-letter key and 4 from the name's 12-letter key; both pass the limit of one edit in three
// letters (6 of 16, 12 of 12), yet the field is suggested once, since keys of one owner are
// merged.
constexpr UnknownCase kUnknownFields[] = {
    {.written = "SoftAtack", .problem = "unknown field \"SoftAtack\"; did you mean SoftAttack?"},
    {.written = "soft atack", .problem = "unknown field \"soft atack\"; did you mean SoftAttack?"},
    {.written = "Close ASW Defence",
     .problem = "unknown field \"Close ASW Defence\"; did you mean CloseDefense (\"Close/ASW Defense\")?"},
    {.written = "Movment", .problem = "unknown field \"Movment\"; did you mean Movement?"},
    {.written = "Cots", .problem = "unknown field \"Cots\"; did you mean Cost?"},
    {.written = "xyz",
     .problem = "unknown field \"xyz\": a field is named as export names its column or as show labels it"},
    {.written = "\"\"", .problem = "no field name"},
};

TEST(FieldNames, UnknownNamesGetTheClosestOnes) {
  for (const UnknownCase& c : kUnknownFields) {
    const FieldLookup lookup = FindField(c.written);
    EXPECT_EQ(lookup.field, nullptr) << c.written;
    EXPECT_EQ(lookup.problem, c.problem);
  }
  // A name far longer than any field is cut before it is compared, and still finds nothing.
  const std::string longName = "SoftAttack" + std::string(100000, 'x');
  // Only the missing field is checked here, not the text of the problem.
  EXPECT_EQ(FindField(longName).field, nullptr);
}

TEST(FieldNames, ClosestNamesOfCommands) {
  constexpr std::string_view kCommands[] = {"export", "import", "show", "set", "diff", "list", "copy"};
  // Joins the suggestions with blanks, so that one comparison checks their number and order as
  // well as the names.
  const auto closest = [&](std::string_view written) {
    std::string list;
    for (std::string_view name : ClosestNames(written, kCommands)) list += (list.empty() ? "" : " ") + std::string(name);
    return list;
  };
  EXPECT_EQ(closest("exprot"), "export");
  // A four-letter key allows one edit (1 * 3 is within 4, 2 * 3 is not), so this holds only while
  // EditDistance counts two swapped neighbours as one edit.
  EXPECT_EQ(closest("SHWO"), "show");
  EXPECT_EQ(closest("lst"), "list");
  // "set" is one edit away, and 1 * 3 just fits its three letters; "list" is two edits away, and 2
  // * 3 exceeds its four.
  EXPECT_EQ(closest("st"), "set");
  EXPECT_EQ(closest("frobnicate"), "");
}

struct LabelCase {
  const LabelTable* table;
  std::string_view text;
  std::string_view spelling;  ///< empty: no text of the table
};

// For the type table, "code 25" is accepted because 25 is unlisted, "code 1" is refused because 1
// has a text, and 256 does not fit a byte. "Tan" shows that the beginning of a label is not
// enough.
const LabelCase kLabels[] = {
    {.table = &TypeLabels, .text = "  TANK ", .spelling = "Tank"},
    {.table = &TypeLabels, .text = "anti-tank", .spelling = "Anti-Tank"},
    {.table = &TypeLabels, .text = "Code 25", .spelling = "code 25"},
    {.table = &TypeLabels, .text = "code 1", .spelling = ""},
    {.table = &TypeLabels, .text = "code 256", .spelling = ""},
    {.table = &TypeLabels, .text = "Tan", .spelling = ""},
    {.table = &AirStatLabels, .text = "Non Air, Firing Air", .spelling = "non air, firing air"},
    {.table = &StandardLocationLabels, .text = "ground", .spelling = "Ground"},
    {.table = &StandardLocationLabels, .text = "code 5", .spelling = ""},
};

TEST(FieldNames, LabelsAreTakenInAnyLetterCase) {
  for (const LabelCase& c : kLabels) EXPECT_EQ(LabelSpelling(*c.table, c.text), c.spelling) << c.text;
}

}  // namespace
}  // namespace kest
