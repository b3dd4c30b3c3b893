// Where the unit list stands: the highlighted unit and the list column shown first.
#pragma once

#include <stdexcept>

namespace kest {

/// Units in one list column.
inline constexpr int kListRows = 23;
/// List columns on screen at a time.
inline constexpr int kListPositions = 4;

/// Where the unit list stands. Only the unit and the first visible column are held: the two
/// slots follow from them, so CurrentUnit = 23 * (FirstVisibleColumn + ColumnSlot - 2) + RowSlot
/// always holds, and a position whose unit is off the screen cannot be built.
class ListPosition {
 public:
  /// Unit 1, with list column 1 in screen position 1.
  constexpr ListPosition() = default;
  /// `unit` highlighted with list column `firstVisibleColumn` in screen position 1; throws
  /// std::invalid_argument unless the unit's list column is one of the four on screen.
  constexpr ListPosition(int unit, int firstVisibleColumn) : currentUnit_(unit), firstVisibleColumn_(firstVisibleColumn) {
    if (unit < 1 || firstVisibleColumn < 1 || ColumnSlot() < 1 || ColumnSlot() > kListPositions) {
      throw std::invalid_argument("the highlighted unit is not on the screen");
    }
  }

  /// The highlighted unit, 1 to UnitCount.
  constexpr int CurrentUnit() const { return currentUnit_; }
  /// The list column in screen position 1.
  constexpr int FirstVisibleColumn() const { return firstVisibleColumn_; }
  /// The screen position, 1 to 4, that holds CurrentUnit.
  constexpr int ColumnSlot() const { return (currentUnit_ - 1) / kListRows - firstVisibleColumn_ + 2; }
  /// The row, 1 to 23, that holds CurrentUnit.
  constexpr int RowSlot() const { return (currentUnit_ - 1) % kListRows + 1; }

  friend bool operator==(const ListPosition&, const ListPosition&) = default;

 private:
  int currentUnit_ = 1;
  int firstVisibleColumn_ = 1;
};

}  // namespace kest
