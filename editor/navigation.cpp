#include "editor/navigation.h"

namespace kest {
namespace {

bool Matches(const MoveRule& rule, int fieldCursor, int nameEntryColumn) {
  switch (rule.condition) {
    case MoveCondition::Always:
      return true;
    case MoveCondition::FieldIs:
      return fieldCursor == rule.field;
    case MoveCondition::FieldIsNot:
      return fieldCursor != rule.field;
    case MoveCondition::FieldIsNeither:
      return fieldCursor != rule.field && fieldCursor != rule.otherField;
    case MoveCondition::FieldAbove:
      return fieldCursor > rule.field;
    case MoveCondition::NameFromRightColumn:
      return fieldCursor == 1 && nameEntryColumn == 1;
  }
  return false;
}

}  // namespace

bool MoveFieldCursor(std::uint8_t key, std::int16_t& fieldCursor, int& nameEntryColumn) {
  for (const MoveRule& rule : kMoveRules) {
    if (rule.key != key || !Matches(rule, fieldCursor, nameEntryColumn)) continue;
    switch (rule.action) {
      case MoveAction::SetField:
        fieldCursor = static_cast<std::int16_t>(rule.amount);
        break;
      case MoveAction::AddToField:
        fieldCursor = static_cast<std::int16_t>(fieldCursor + rule.amount);
        break;
      case MoveAction::Stay:
        break;
    }
    if (rule.nameEntryColumn != kKeepNameEntryColumn) nameEntryColumn = rule.nameEntryColumn;
    return true;
  }
  return false;
}

}  // namespace kest
