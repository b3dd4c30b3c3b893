#include "equipment/unit_fields.h"

#include <algorithm>

#include "text/ascii_case.h"

namespace kest {
namespace {

// Each stored value is one column of eqptool and one field of the merge, so the record's
// bytes are kept once each and in order.
constexpr bool StoredValuesInRecordOrder() {
  int next = kNameLength;
  for (const RecordField& field : kRecordFields) {
    if (field.offset < next || (field.size == 2) != (field.slot.wide != nullptr)) return false;
    next = field.offset + field.size;
  }
  return next <= kRecordSize;
}
static_assert(StoredValuesInRecordOrder());

// Only the date shows two stored values as one.
static_assert(std::ranges::all_of(kUnitFields, [](const UnitField& field) {
  return HasSecond(field) == (field.kind == ShownKind::ReleaseDate);
}));

}  // namespace

const UnitField* FindUnitField(std::string_view name) {
  const auto* found = std::ranges::find_if(kUnitFields, [&](const UnitField& field) {
    return field.name == name || field.stored.name == name || (HasSecond(field) && field.second.name == name);
  });
  return found == std::end(kUnitFields) ? nullptr : found;
}

const UnitField* FindUnitFieldByLabel(std::string_view label) {
  const auto* found =
      std::ranges::find_if(kUnitFields, [&](const UnitField& field) { return SameIgnoringCase(field.label, label); });
  return found == std::end(kUnitFields) ? nullptr : found;
}

const UnitField* FieldOfSlot(ValueSlot slot) {
  const auto* found = std::ranges::find_if(kUnitFields, [&](const UnitField& field) {
    return SameSlot(field.stored.slot, slot) || (HasSecond(field) && SameSlot(field.second.slot, slot));
  });
  return found == std::end(kUnitFields) ? nullptr : found;
}

const RecordField* FindRecordField(std::string_view name) {
  const auto* found = std::ranges::find(kRecordFields, name, &RecordField::name);
  return found == kRecordFields.end() ? nullptr : &*found;
}

}  // namespace kest
