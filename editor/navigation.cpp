#include "editor/navigation.h"

#include "screen/command_key.h"

namespace kest {
namespace {

/// What a move rule asks of the field cursor before it applies.
enum class MoveCondition {
  Always,
  FieldIs,              ///< FieldCursor is `field`
  FieldIsNot,           ///< FieldCursor is not `field`
  FieldIsNeither,       ///< FieldCursor is neither `field` nor `otherField`
  FieldGreaterThan,     ///< FieldCursor is greater than `field`
  NameFromRightColumn,  ///< FieldCursor is 1 and NameEntryColumn is 1
};

/// What a move rule does to the field cursor.
enum class MoveAction {
  SetField,    ///< FieldCursor becomes `amount`
  AddToField,  ///< FieldCursor changes by `amount` (WrapFieldCursor brings it back into range)
  Stay,        ///< nothing changes, the form is drawn again
};

/// NameEntryColumn left as it is.
constexpr int kKeepNameEntryColumn = -1;

/// One rule of the moves table.
struct MoveRule {
  Command key;
  MoveCondition condition;
  int field = 0;
  int otherField = 0;
  MoveAction action = MoveAction::Stay;
  int amount = 0;
  int nameEntryColumn = kKeepNameEntryColumn;
};

// The first rule whose key and condition match applies.
// clang-format off
constexpr MoveRule kMoveRules[] = {
    {.key = Command::Up,    .condition = MoveCondition::NameFromRightColumn,                               .action = MoveAction::SetField,   .amount = 25,  .nameEntryColumn = 0},
    {.key = Command::Up,    .condition = MoveCondition::FieldIs,             .field = 1,                   .action = MoveAction::SetField,   .amount = 13},
    {.key = Command::Up,    .condition = MoveCondition::FieldIs,             .field = 14,                  .action = MoveAction::SetField,   .amount = 1,   .nameEntryColumn = 1},
    {.key = Command::Up,    .condition = MoveCondition::FieldGreaterThan,    .field = 1,                   .action = MoveAction::AddToField, .amount = -1},
    {.key = Command::Down,  .condition = MoveCondition::FieldIs,             .field = 13,                  .action = MoveAction::SetField,   .amount = 1},
    {.key = Command::Down,  .condition = MoveCondition::FieldIs,             .field = 25,                  .action = MoveAction::SetField,   .amount = 1,   .nameEntryColumn = 1},
    {.key = Command::Down,  .condition = MoveCondition::NameFromRightColumn,                               .action = MoveAction::SetField,   .amount = 14,  .nameEntryColumn = 0},
    {.key = Command::Down,  .condition = MoveCondition::Always,                                            .action = MoveAction::AddToField, .amount = 1},
    {.key = Command::Right, .condition = MoveCondition::FieldIsNot,          .field = 1,                   .action = MoveAction::AddToField, .amount = 12},
    {.key = Command::Left,  .condition = MoveCondition::FieldIsNeither,      .field = 13, .otherField = 1, .action = MoveAction::AddToField, .amount = -12},
    {.key = Command::Left,  .condition = MoveCondition::FieldIs,             .field = 13,                  .action = MoveAction::SetField,   .amount = 25},
    {.key = Command::Left,  .condition = MoveCondition::FieldIs,             .field = 1,                   .action = MoveAction::Stay},
    {.key = Command::Right, .condition = MoveCondition::FieldIs,             .field = 1,                   .action = MoveAction::Stay},
};
// clang-format on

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
    case MoveCondition::FieldGreaterThan:
      return fieldCursor > rule.field;
    case MoveCondition::NameFromRightColumn:
      return fieldCursor == 1 && nameEntryColumn == 1;
  }
  return false;
}

}  // namespace

bool MoveFieldCursor(Command key, int& fieldCursor, int& nameEntryColumn) {
  for (const MoveRule& rule : kMoveRules) {
    if (rule.key != key || !Matches(rule, fieldCursor, nameEntryColumn)) continue;
    switch (rule.action) {
      case MoveAction::SetField:
        fieldCursor = rule.amount;
        break;
      case MoveAction::AddToField:
        fieldCursor += rule.amount;
        break;
      case MoveAction::Stay:
        break;
    }
    if (rule.nameEntryColumn != kKeepNameEntryColumn) nameEntryColumn = rule.nameEntryColumn;
    return true;
  }
  return false;
}

void WrapFieldCursor(int& fieldCursor) {
  // Left and Right may have stepped 12 past either end; one turn of 24 brings it back.
  if (fieldCursor < 1) fieldCursor += 24;
  if (fieldCursor > 25) fieldCursor -= 24;
}

}  // namespace kest
