#include "equipment/unit_fields.h"

#include <gtest/gtest.h>

#include "text/ascii_case.h"

namespace kest {
namespace {

// Each field is found by its name, each of its stored values' names, its label in any letter
// case and each of its slots; so no two fields share a name or a label.
TEST(UnitFields, EachIsFoundByItsNamesLabelAndSlots) {
  for (const UnitField& field : kUnitFields) {
    EXPECT_EQ(FindUnitField(field.name), &field) << field.name;
    EXPECT_EQ(FindUnitField(field.stored.name), &field) << field.name;
    EXPECT_EQ(FindUnitFieldByLabel(field.label), &field) << field.name;
    EXPECT_EQ(FindUnitFieldByLabel(InCapitals(field.label)), &field) << field.name;
    EXPECT_EQ(FieldOfSlot(field.stored.slot), &field) << field.name;
    if (HasSecond(field)) {
      EXPECT_EQ(FindUnitField(field.second.name), &field) << field.name;
      EXPECT_EQ(FieldOfSlot(field.second.slot), &field) << field.name;
    }
  }
  for (const RecordField& stored : kRecordFields) {
    ASSERT_NE(FindRecordField(stored.name), nullptr) << stored.name;
    EXPECT_EQ(FindRecordField(stored.name)->offset, stored.offset) << stored.name;
  }
}

TEST(UnitFields, WhatNamesNoFieldFindsNone) {
  struct Case {
    std::string_view text;
    bool byLabel;
  };
  // A label is no name, a name no label; names keep their letter case; the kept bytes are no field.
  const Case cases[] = {
      {"Soft Attack", false}, {"SoftAttack", true}, {"softattack", false}, {"RawByte31", false},
      {"", false},            {"", true},           {"Soft Attack ", true}, {"Release", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.byLabel ? FindUnitFieldByLabel(c.text) : FindUnitField(c.text), nullptr) << '"' << c.text << '"';
  }
  EXPECT_EQ(FindRecordField("ReleaseDate"), nullptr);
  EXPECT_EQ(FieldOfSlot(ValueSlot{}), nullptr);
}

}  // namespace
}  // namespace kest
