#include "editor/navigation.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "editor/form_fields.h"
#include "screen/command_key.h"

namespace kest {
namespace {

/// How an arrow moves the cursor.
enum class Motion {
  Round,   ///< round the ring of the cursor's column, by `direction`
  Across,  ///< to the same row of the column `direction` away; the name stays
};

/// What one arrow key does.
struct KeyMove {
  Command key;
  Motion motion;
  int direction;
};

constexpr KeyMove kKeyMoves[] = {
    {.key = Command::Up, .motion = Motion::Round, .direction = -1},
    {.key = Command::Down, .motion = Motion::Round, .direction = 1},
    {.key = Command::Left, .motion = Motion::Across, .direction = -1},
    {.key = Command::Right, .motion = Motion::Across, .direction = 1},
};

constexpr int kNameField = 1;

int ColumnCount(std::span<const FormField> fields) {
  return std::ranges::max(fields, {}, &FormField::column).column + 1;
}

const FormField& FieldNumbered(std::span<const FormField> fields, int number) {
  return *std::ranges::find(fields, number, &FormField::number);
}

/// The name, then the fields of `column` from top to bottom: the ring Up and Down go round.
std::vector<int> Ring(std::span<const FormField> fields, int column) {
  std::vector<const FormField*> inColumn;
  for (const FormField& field : fields) {
    if (field.column == column) inColumn.push_back(&field);
  }
  std::ranges::stable_sort(inColumn, {}, &FormField::row);
  std::vector<int> ring{kNameField};
  for (const FormField* field : inColumn) ring.push_back(field->number);
  return ring;
}

void MoveRound(std::span<const FormField> fields, int direction, int& fieldCursor, int& nameEntryColumn) {
  // The name is in the first column's ring unless it was reached from another column.
  const bool fromOther = nameEntryColumn > 0 && nameEntryColumn < ColumnCount(fields);
  const int column = fieldCursor != kNameField ? FieldNumbered(fields, fieldCursor).column
                     : fromOther               ? nameEntryColumn
                                               : 0;
  const std::vector<int> ring = Ring(fields, column);
  const auto size = std::ssize(ring);
  const auto at = std::ranges::find(ring, fieldCursor) - ring.begin();
  const int from = fieldCursor;
  fieldCursor = ring[static_cast<std::size_t>((at + direction + size) % size)];
  // Reaching the name from a later column marks it as that column's; leaving it forgets that.
  if (column != 0 && (from == kNameField || fieldCursor == kNameField)) {
    nameEntryColumn = fieldCursor == kNameField ? column : 0;
  }
}

void MoveAcross(std::span<const FormField> fields, int direction, int& fieldCursor) {
  if (fieldCursor == kNameField) return;
  const FormField& from = FieldNumbered(fields, fieldCursor);
  const int column = (from.column + direction + ColumnCount(fields)) % ColumnCount(fields);
  // The field on the same row or, where the column has none there, the nearest.
  const FormField* nearest = nullptr;
  for (const FormField& field : fields) {
    if (field.column != column) continue;
    if (nearest == nullptr || std::abs(field.row - from.row) < std::abs(nearest->row - from.row)) nearest = &field;
  }
  fieldCursor = nearest->number;
}

}  // namespace

bool MoveFieldCursor(std::span<const FormField> fields, Command key, int& fieldCursor, int& nameEntryColumn) {
  const auto* move = std::ranges::find(kKeyMoves, key, &KeyMove::key);
  if (move == std::end(kKeyMoves)) return false;
  switch (move->motion) {
    case Motion::Round:
      MoveRound(fields, move->direction, fieldCursor, nameEntryColumn);
      break;
    case Motion::Across:
      MoveAcross(fields, move->direction, fieldCursor);
      break;
  }
  return true;
}

void WrapFieldCursor(int& fieldCursor) {
  // A cursor past either end comes back by one turn of the fields.
  constexpr int kTurn = kLastField - kNameField;
  if (fieldCursor < kNameField) fieldCursor += kTurn;
  if (fieldCursor > kLastField) fieldCursor -= kTurn;
}

}  // namespace kest
