// The arithmetic of set: a change by a number, or by a decimal factor, worked out
// from a unit's value, rounded to what the file can keep, and held to the value's
// range or refused beyond it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "eqptool/unit_csv.h"

namespace kest {

/// How an assignment of set gives a field its value.
enum class SetOperator { Assign, Add, Subtract, Multiply, Divide };

/// The operator that ends `field` ("Cost*" is Multiply), or Assign; the field's name without it.
SetOperator TakeOperator(std::string& field);

/// "+=", "-=", "*=" or "/=": the operator as written; "=" for Assign.
std::string_view OperatorText(SetOperator op);

/// A decimal number kept exactly: `numerator` over `denominator`, a power of ten.
struct Decimal {
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;
};

/// The decimal number in `text` (3, 1.1, -0.25), at most six digits either side of the
/// point, or nullopt with `problem` set.
std::optional<Decimal> ReadDecimal(std::string_view text, std::string& problem);

/// `value` times `factor` (Multiply) or divided by it (Divide), rounded to the nearest
/// multiple of `step`, halves away from zero. `factor` is never 0 for Divide.
std::int64_t ScaleValue(std::int64_t value, SetOperator op, Decimal factor, int step);

/// The lowest and highest value a number column takes, in the column's terms.
ValueRange ColumnRange(const UnitColumn& column);

/// The step of a number column's values in its terms: 12 for Cost as the editor shows it, else 1.
int ColumnStep(const UnitColumn& column);

/// True when `column` holds a number that arithmetic can change.
bool IsNumberColumn(const UnitColumn& column);

}  // namespace kest
