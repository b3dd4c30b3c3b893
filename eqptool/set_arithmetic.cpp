/*
 * Splits the operator off an assignment's field name, reads the factor and scales a value by it,
 * all in integers, so no binary fraction disturbs the rounding. ReadDecimal's limit on digits
 * keeps ScaleValue's products small. ColumnRange and ColumnStep speak in the column's own terms,
 * stored or shown; ScaleValue applies the step but leaves the range unchecked.
 */
#include "eqptool/set_arithmetic.h"

#include <charconv>

namespace kest {
namespace {

/// Digits allowed on each side of a factor's point: every product of a value and a factor stays
/// far inside 64 bits.
constexpr std::size_t kFactorDigits = 6;

bool AllDigits(std::string_view text) { return text.find_first_not_of("0123456789") == std::string_view::npos; }

}  // namespace

SetOperator TakeOperator(std::string& field) {
  constexpr std::string_view kSymbols = "+-*/";
  // The position found here indexes kOperators, so both lists must keep the same order: "Cost*"
  // finds 2, Multiply. The empty test comes first because back() needs a character.
  const std::size_t at = field.empty() ? std::string_view::npos : kSymbols.find(field.back());
  if (at == std::string_view::npos) return SetOperator::Assign;
  field.pop_back();
  constexpr SetOperator kOperators[] = {SetOperator::Add, SetOperator::Subtract, SetOperator::Multiply,
                                        SetOperator::Divide};
  return kOperators[at];
}

std::string_view OperatorText(SetOperator op) {
  switch (op) {
    case SetOperator::Assign: return "=";
    case SetOperator::Add: return "+=";
    case SetOperator::Subtract: return "-=";
    case SetOperator::Multiply: return "*=";
    case SetOperator::Divide: return "/=";
  }
  return "=";
}

std::optional<Decimal> ReadDecimal(std::string_view text, std::string& problem) {
  std::string_view digits = text;
  const bool negative = digits.starts_with('-');
  if (negative || digits.starts_with('+')) digits.remove_prefix(1);
  const std::size_t point = digits.find('.');
  const std::string_view whole = digits.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : digits.substr(point + 1);
  if ((whole.empty() && fraction.empty()) || !AllDigits(whole) || !AllDigits(fraction)) {
    problem = '"' + std::string(text) + "\" is not a decimal number";
    return std::nullopt;
  }
  // Leading zeros of the whole part do not count towards the limit, but each fraction digit does,
  // since it multiplies the denominator by ten.
  const std::size_t leading = whole.find_first_not_of('0');
  const std::size_t wholeDigits = leading == std::string_view::npos ? 0 : whole.size() - leading;
  if (wholeDigits > kFactorDigits || fraction.size() > kFactorDigits) {
    problem = '"' + std::string(text) + "\" has more than " + std::to_string(kFactorDigits) +
              " digits before or after the point";
    return std::nullopt;
  }
  Decimal decimal;
  // "1.005" becomes 1005 over 1000; the sign was cut off above and is put back last.
  const std::string all = std::string(whole) + std::string(fraction);
  if (!all.empty()) std::from_chars(all.data(), all.data() + all.size(), decimal.numerator);
  for (std::size_t i = 0; i < fraction.size(); ++i) decimal.denominator *= 10;
  if (negative) decimal.numerator = -decimal.numerator;
  return decimal;
}

std::int64_t ScaleValue(std::int64_t value, SetOperator op, Decimal factor, int step) {
  // value * a / b, then to the nearest multiple of step: one exact division, rounded once.
  std::int64_t a = value * (op == SetOperator::Divide ? factor.denominator : factor.numerator);
  std::int64_t b = (op == SetOperator::Divide ? factor.numerator : factor.denominator) * step;
  // Dividing by a negative factor makes b negative; the rounding below needs it positive, so the
  // sign moves to a.
  if (b < 0) {
    a = -a;
    b = -b;
  }
  // Adding half of b before the truncating division rounds halves up in magnitude: 15 * 1.1 has a
  // = 165 and b = 10, so 340 / 20 = 17.
  const std::int64_t magnitude = ((a < 0 ? -a : a) * 2 + b) / (2 * b);
  return (a < 0 ? -magnitude : magnitude) * step;
}

ValueRange ColumnRange(const UnitColumn& column) {
  if (column.kind == ColumnKind::Shown) {
    return {.lowest = 0, .highest = SlotMaximum(column.shown->stored.slot) * column.shown->scale};
  }
  return {.lowest = 0, .highest = ColumnMaximum(column)};
}

int ColumnStep(const UnitColumn& column) { return column.kind == ColumnKind::Shown ? column.shown->scale : 1; }

// A shown column counts only when its kind is Number, which keeps out a date shown as 6.41.
bool IsNumberColumn(const UnitColumn& column) {
  return column.kind == ColumnKind::Value || column.kind == ColumnKind::RawByte ||
         (column.kind == ColumnKind::Shown && column.shown->kind == ShownKind::Number);
}

}  // namespace kest
