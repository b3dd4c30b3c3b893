// How the arrow keys move the field cursor over the form: each column is a ring
// with the name field, and Left and Right switch to the other column's field.
#pragma once

#include <cstdint>

#include "screen/command_key.h"

namespace kest {

/// What a move rule asks of the field cursor before it applies.
enum class MoveCondition {
  Always,
  FieldIs,              ///< FieldCursor is `field`
  FieldIsNot,           ///< FieldCursor is not `field`
  FieldIsNeither,       ///< FieldCursor is neither `field` nor `otherField`
  FieldAbove,           ///< FieldCursor is above `field`
  NameFromRightColumn,  ///< FieldCursor is 1 and NameEntryColumn is 1
};

/// What a move rule does to the field cursor.
enum class MoveAction {
  SetField,    ///< FieldCursor becomes `amount`
  AddToField,  ///< FieldCursor changes by `amount` (the form pass brings it back into range)
  Stay,        ///< nothing changes, the form is drawn again
};

/// NameEntryColumn left as it is.
inline constexpr int kKeepNameEntryColumn = -1;

/// One rule of the moves table.
struct MoveRule {
  std::uint8_t key;
  MoveCondition condition;
  int field = 0;
  int otherField = 0;
  MoveAction action = MoveAction::Stay;
  int amount = 0;
  int nameEntryColumn = kKeepNameEntryColumn;
};

// The first rule whose key and condition match applies.
// clang-format off
inline constexpr MoveRule kMoveRules[] = {
    {.key = command::Up,    .condition = MoveCondition::NameFromRightColumn,                   .action = MoveAction::SetField,   .amount = 25,  .nameEntryColumn = 0},
    {.key = command::Up,    .condition = MoveCondition::FieldIs,        .field = 1,            .action = MoveAction::SetField,   .amount = 13},
    {.key = command::Up,    .condition = MoveCondition::FieldIs,        .field = 14,           .action = MoveAction::SetField,   .amount = 1,   .nameEntryColumn = 1},
    {.key = command::Up,    .condition = MoveCondition::FieldAbove,     .field = 1,            .action = MoveAction::AddToField, .amount = -1},
    {.key = command::Down,  .condition = MoveCondition::FieldIs,        .field = 13,           .action = MoveAction::SetField,   .amount = 1},
    {.key = command::Down,  .condition = MoveCondition::FieldIs,        .field = 25,           .action = MoveAction::SetField,   .amount = 1,   .nameEntryColumn = 1},
    {.key = command::Down,  .condition = MoveCondition::NameFromRightColumn,                   .action = MoveAction::SetField,   .amount = 14,  .nameEntryColumn = 0},
    {.key = command::Down,  .condition = MoveCondition::Always,                                .action = MoveAction::AddToField, .amount = 1},
    {.key = command::Right, .condition = MoveCondition::FieldIsNot,     .field = 1,            .action = MoveAction::AddToField, .amount = 12},
    {.key = command::Left,  .condition = MoveCondition::FieldIsNeither, .field = 13, .otherField = 1, .action = MoveAction::AddToField, .amount = -12},
    {.key = command::Left,  .condition = MoveCondition::FieldIs,        .field = 13,           .action = MoveAction::SetField,   .amount = 25},
    {.key = command::Left,  .condition = MoveCondition::FieldIs,        .field = 1,            .action = MoveAction::Stay},
    {.key = command::Right, .condition = MoveCondition::FieldIs,        .field = 1,            .action = MoveAction::Stay},
};
// clang-format on

/// Applies the first rule for `key` that matches; false when no rule has this key.
bool MoveFieldCursor(std::uint8_t key, std::int16_t& fieldCursor, int& nameEntryColumn);

}  // namespace kest
