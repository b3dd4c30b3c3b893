// The selection language: FIELD OP VALUE, as `Movement>10`, `Type=Tank|Recon` or
// `ReleaseDate>=6.41`, read once into a plain value and then tested against any
// number of units. Numbers compare as numbers, labels and names as texts in any
// letter case, the date as a date; values are read in stored or shown terms.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "equipment/field_names.h"
#include "equipment/unit_tables.h"

namespace kest {

/// How an expression compares the unit's value with its own.
enum class QueryOperator { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, Holds };

/// One value of an expression, as the unit's value is compared with it.
struct QueryValue {
  std::int64_t number = 0;  ///< a number in the expression's terms; a date as one number that orders as year, then month
  std::u32string text;      ///< for a text comparison and for ~: the text in small letters
};

/// One parsed expression: the unit holds it when its value of `field`, in `terms`, stands
/// in `op` to one of `values` (to none of them for !=).
struct UnitQuery {
  const FieldName* field = nullptr;
  QueryOperator op = QueryOperator::Equal;
  ValueTerms terms = ValueTerms::Stored;
  std::vector<QueryValue> values;  ///< the alternatives listed with |; at least one
};

/// How expressions are read: their terms, and how to say, at a value that fits only the
/// other terms, how to switch to them (as "read with --shown"; empty: said no further).
struct QueryReading {
  ValueTerms terms = ValueTerms::Stored;
  std::string_view switchToShown = {};
  std::string_view switchToStored = {};
};

/// A parsed expression, or the one line that says what is wrong with it.
struct ParsedQuery {
  UnitQuery query;
  std::string problem;  ///< empty when `query` is good; else names the expression, the column and what was expected
};

/// Reads `expression` (FIELD OP VALUE, VALUE as alternatives split by |; a backslash takes
/// the next character as it is; blanks around the parts are ignored).
[[nodiscard]] ParsedQuery ParseUnitQuery(std::string_view expression, const QueryReading& reading);

/// True when unit number `index`, `unit`, holds `query`.
[[nodiscard]] bool UnitMatches(const UnitQuery& query, const Unit& unit, int index);

/// True when unit number `index`, `unit`, holds every one of `queries`.
[[nodiscard]] bool UnitMatchesAll(std::span<const UnitQuery> queries, const Unit& unit, int index);

}  // namespace kest
