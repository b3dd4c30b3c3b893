#include "equipment/unit_query.h"

#include <algorithm>
#include <optional>

#include "equipment/shown_values.h"
#include "text/cp437.h"
#include "text/escaped_text.h"

namespace kest {
namespace {

struct OperatorSpelling {
  std::string_view text;
  QueryOperator op;
};

// The two-character spellings first, so that "<=" is not read as "<" and a value "=...".
constexpr OperatorSpelling kOperators[] = {
    {.text = "!=", .op = QueryOperator::NotEqual},    {.text = "<=", .op = QueryOperator::LessOrEqual},
    {.text = ">=", .op = QueryOperator::GreaterOrEqual}, {.text = "=", .op = QueryOperator::Equal},
    {.text = "<", .op = QueryOperator::Less},          {.text = ">", .op = QueryOperator::Greater},
    {.text = "~", .op = QueryOperator::Holds},
};

constexpr std::string_view kOperatorCharacters = "=!<>~";
constexpr std::string_view kOperatorList = "=, !=, <, <=, >, >= or ~";

/// A name's NUL has no glyph of its own; it is matched as the stand-in eqptool prints for it.
constexpr char32_t kNulStandIn = U'\u2400';

std::string Quoted(std::string_view text) { return '"' + std::string(text) + '"'; }

/// The 1-based column of byte `offset` of `text`, counted in characters.
int ColumnOf(std::string_view text, std::size_t offset) {
  int column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

/// UTF-8 `text` in small letters; nullopt when it is not UTF-8.
std::optional<std::u32string> Folded(std::string_view text) {
  std::u32string folded;
  for (std::size_t i = 0; i < text.size();) {
    const std::optional<char32_t> c = NextUtf8Character(text, i);
    if (!c) return std::nullopt;
    folded += SmallLetter(*c);
  }
  return folded;
}

std::u32string FoldedDigits(std::int64_t number) {
  const std::string digits = std::to_string(number);
  return {digits.begin(), digits.end()};
}

/// A unit's name as it is matched: in small letters, without the NULs and blanks at its end.
std::u32string NameText(std::string name) {
  StripTrailingNuls(name);
  std::u32string text;
  for (char byte : name) {
    text += byte == '\0' ? kNulStandIn : SmallLetter(Cp437ToUnicode(static_cast<std::uint8_t>(byte)));
  }
  while (!text.empty() && text.back() == U' ') text.pop_back();
  return text;
}

/// One number that orders dates as year, then month, whatever the bytes hold.
std::int64_t DateNumber(std::int32_t month, std::int32_t year) {
  return std::int64_t{year} * 65536 + (std::int64_t{month} + 32768);
}

/// True when the field compares as text in `terms`: names, and labels as the form shows them.
bool ComparesText(const FieldName& field, ValueTerms terms) {
  if (field.role == FieldRole::Name) return true;
  return field.role == FieldRole::Value && field.value->kind == ShownKind::Label && terms == ValueTerms::Shown;
}

/// True when ~ looks for the text in the field's digits.
bool HoldsDigits(const FieldName& field, ValueTerms terms) {
  if (field.role == FieldRole::Name) return false;
  return !(field.role == FieldRole::Value && field.value->kind == ShownKind::ReleaseDate) &&
         !ComparesText(field, terms);
}

/// A value as read, or what is wrong with it.
struct ValueRead {
  QueryValue value;
  std::string problem;
};

ValueRead ReadNumberIn(std::string_view text, std::int64_t maximum, bool grouped) {
  const std::optional<std::int64_t> number = ReadGroupedWhole(WithoutZeroFraction(text), grouped);
  if (!number) return {.problem = Quoted(text) + " is not a whole number"};
  if (*number < 0 || *number > maximum) {
    return {.problem = std::string(text) + " is out of range 0 to " + std::to_string(maximum)};
  }
  return {.value = {.number = *number}};
}

ValueRead ReadShownNumber(const UnitField& field, QueryOperator op, ValueTerms terms, std::string_view text) {
  const int scale = terms == ValueTerms::Shown ? field.scale : 1;
  ValueRead read = ReadNumberIn(text, std::int64_t{SlotMaximum(field.stored.slot)} * scale,
                                terms == ValueTerms::Shown && field.picture.ends_with(','));
  // Only a multiple of the scale can be equal; any number can be above or below.
  const bool equality = op == QueryOperator::Equal || op == QueryOperator::NotEqual;
  if (read.problem.empty() && equality && read.value.number % scale != 0) {
    read.problem = std::string(text) + " is not a multiple of " + std::to_string(scale) + ": the file keeps " +
                   std::string(field.label) + " in steps of " + std::to_string(scale);
  }
  return read;
}

ValueRead ReadLabel(const UnitField& field, ValueTerms terms, std::string_view text) {
  if (terms == ValueTerms::Stored) return ReadNumberIn(text, SlotMaximum(field.stored.slot), false);
  const std::string spelling = LabelSpelling(*field.labels, text);
  if (spelling.empty()) {
    // Not a text of the table in any letter case: the reading of a shown value lists the texts.
    UnitStats probe;
    std::string problem = ReadShownValue(field, text, probe);
    if (problem.empty()) problem = Quoted(text) + " is not a text of " + std::string(field.name);
    return {.problem = std::move(problem)};
  }
  return {.value = {.text = *Folded(spelling)}};
}

ValueRead ReadDate(const UnitField& field, std::string_view text) {
  UnitStats probe;
  std::string problem = ReadShownValue(field, text, probe);
  if (!problem.empty()) return {.problem = std::move(problem)};
  return {.value = {.number = DateNumber(ReadSlot(probe, field.stored.slot), ReadSlot(probe, field.second.slot))}};
}

ValueRead ReadText(std::string_view text) {
  std::optional<std::u32string> folded = Folded(text);
  if (!folded) return {.problem = Quoted(text) + " is not valid UTF-8"};
  return {.value = {.text = std::move(*folded)}};
}

/// One value of `field` compared by `op`, read in `terms`.
ValueRead ReadValue(const FieldName& field, QueryOperator op, ValueTerms terms, std::string_view text) {
  if (op == QueryOperator::Holds) {
    if (!HoldsDigits(field, terms)) return ReadText(text);
    if (text.find_first_not_of("0123456789") != std::string_view::npos) {
      return {.problem = Quoted(text) + " cannot be part of a number"};
    }
    return {.value = {.text = {text.begin(), text.end()}}};
  }
  switch (field.role) {
    case FieldRole::Index:
      // The file's count word, and so every index, is 16 bits.
      return ReadNumberIn(text, 65535, false);
    case FieldRole::Name:
      return ReadText(text);
    case FieldRole::DatePart:
      return ReadNumberIn(text, SlotMaximum(field.stored->slot), false);
    case FieldRole::RawByte:
      return ReadNumberIn(text, 255, false);
    case FieldRole::Value:
      break;
  }
  switch (field.value->kind) {
    case ShownKind::Number:
      return ReadShownNumber(*field.value, op, terms, text);
    case ShownKind::Label:
      return ReadLabel(*field.value, terms, text);
    case ShownKind::ReleaseDate:
      return ReadDate(*field.value, text);
  }
  return {};
}

/// One alternative of VALUE: its text with the escapes taken, and where it starts.
struct Alternative {
  std::string text;
  std::size_t offset = 0;      ///< its first character, or where it would be
  std::size_t separator = 0;   ///< the operator or the | before it
  bool firstEscaped = false;
};

/// The alternatives of the VALUE that starts at byte `from` of `expression`.
std::vector<Alternative> SplitAlternatives(std::string_view expression, std::size_t from, std::size_t separator) {
  std::vector<Alternative> alternatives;
  Alternative current{.offset = from, .separator = separator};
  bool started = false;
  std::size_t kept = 0;  // the text's length without its unescaped trailing blanks
  const auto finish = [&] {
    current.text.resize(kept);
    alternatives.push_back(std::move(current));
  };
  for (std::size_t i = from; i < expression.size(); ++i) {
    const char c = expression[i];
    if (c == '|') {
      finish();
      current = {.offset = i + 1, .separator = i};
      started = false;
      kept = 0;
      continue;
    }
    if (c == ' ' && !started) {
      current.offset = i + 1;
      continue;
    }
    const bool escaped = c == '\\' && i + 1 < expression.size();
    if (!started) current.firstEscaped = escaped;
    started = true;
    current.text += escaped ? expression[++i] : c;
    if (escaped || c != ' ') kept = current.text.size();
  }
  finish();
  return alternatives;
}

bool Compare(QueryOperator op, const auto& unitValue, const auto& value) {
  switch (op) {
    case QueryOperator::Equal:
    case QueryOperator::NotEqual:
      return unitValue == value;
    case QueryOperator::Less:
      return unitValue < value;
    case QueryOperator::LessOrEqual:
      return unitValue <= value;
    case QueryOperator::Greater:
      return unitValue > value;
    case QueryOperator::GreaterOrEqual:
      return unitValue >= value;
    case QueryOperator::Holds:
      break;
  }
  return false;
}

/// The unit's value of a field that compares as a number, in `terms`.
std::int64_t UnitNumber(const FieldName& field, ValueTerms terms, const Unit& unit, int index) {
  switch (field.role) {
    case FieldRole::Index:
      return index;
    case FieldRole::RawByte:
      return unit.*field.rawByte->byte;
    case FieldRole::DatePart:
      return ReadSlot(unit.Stats, field.stored->slot);
    case FieldRole::Name:
    case FieldRole::Value:
      break;
  }
  if (HasSecond(*field.value)) {
    return DateNumber(ReadSlot(unit.Stats, field.value->stored.slot), ReadSlot(unit.Stats, field.value->second.slot));
  }
  if (field.value->kind == ShownKind::Number && terms == ValueTerms::Shown) return ShownNumber(*field.value, unit.Stats);
  return ReadSlot(unit.Stats, field.value->stored.slot);
}

/// The unit's value of a field as text, in small letters: a name, a label or a date as shown, or digits.
std::u32string UnitText(const FieldName& field, ValueTerms terms, const Unit& unit, int index) {
  if (field.role == FieldRole::Name) return NameText(unit.Name);
  if (HoldsDigits(field, terms)) return FoldedDigits(UnitNumber(field, terms, unit, index));
  // Label and date texts are code page 437 of plain ASCII.
  return Folded(TrimBlanks(ShownText(*field.value, unit.Stats))).value_or(U"");
}

}  // namespace

ParsedQuery ParseUnitQuery(std::string_view expression, const QueryReading& reading) {
  ParsedQuery parsed;
  parsed.query.terms = reading.terms;
  const auto refuse = [&](std::size_t offset, const std::string& what) {
    parsed.problem = EscapedText(Quoted(expression) + ": column " + std::to_string(ColumnOf(expression, offset)) +
                                 ": " + what);
    return parsed;
  };
  if (TrimBlanks(expression).empty()) return refuse(0, "expected FIELD OP VALUE, as Movement>10");
  const std::size_t at = expression.find_first_of(kOperatorCharacters);
  if (at == std::string_view::npos) {
    return refuse(expression.size(), "expected an operator after the field: " + std::string(kOperatorList));
  }
  const auto spelling = std::find_if(std::begin(kOperators), std::end(kOperators),
                                     [&](const OperatorSpelling& s) { return expression.substr(at).starts_with(s.text); });
  if (spelling == std::end(kOperators)) return refuse(at + 1, "expected \"=\" after \"!\"");
  const std::string_view fieldText = expression.substr(0, at);
  if (TrimBlanks(fieldText).empty()) return refuse(at, "expected a field name before " + Quoted(spelling->text));
  const FieldLookup lookup = FindField(fieldText);
  if (!lookup.field) return refuse(fieldText.find_first_not_of(' '), lookup.problem);
  parsed.query.field = lookup.field;
  parsed.query.op = spelling->op;

  const std::vector<Alternative> alternatives =
      SplitAlternatives(expression, at + spelling->text.size(), at);
  const bool ordering = spelling->op != QueryOperator::Equal && spelling->op != QueryOperator::NotEqual &&
                        spelling->op != QueryOperator::Holds;
  if (ordering && alternatives.size() > 1) {
    return refuse(alternatives[1].separator, "expected one value after " + Quoted(spelling->text) +
                                                 ": alternatives with \"|\" go with =, != and ~");
  }
  const ValueTerms other = reading.terms == ValueTerms::Shown ? ValueTerms::Stored : ValueTerms::Shown;
  for (const Alternative& alternative : alternatives) {
    const std::string_view after = alternative.separator == at ? spelling->text : "|";
    if (alternative.text.empty()) return refuse(alternative.offset, "expected a value after " + Quoted(after));
    if (!alternative.firstEscaped && kOperatorCharacters.find(alternative.text.front()) != std::string_view::npos) {
      return refuse(alternative.offset, "expected a value after " + Quoted(after) + ", found " +
                                            Quoted(alternative.text.substr(0, 1)) + "; the operators are " +
                                            std::string(kOperatorList));
    }
    ValueRead read = ReadValue(*lookup.field, spelling->op, reading.terms, alternative.text);
    if (!read.problem.empty()) {
      if (ReadValue(*lookup.field, spelling->op, other, alternative.text).problem.empty()) {
        const bool toShown = other == ValueTerms::Shown;
        const std::string_view howTo = toShown ? reading.switchToShown : reading.switchToStored;
        read.problem += toShown ? "; it is a value as the editor shows it" : "; it is a stored value";
        if (!howTo.empty()) read.problem += ", " + std::string(howTo);
      }
      return refuse(alternative.offset, read.problem);
    }
    parsed.query.values.push_back(std::move(read.value));
  }
  return parsed;
}

bool UnitMatches(const UnitQuery& query, const Unit& unit, int index) {
  const FieldName& field = *query.field;
  const auto anyValue = [&](const auto& holds) { return std::any_of(query.values.begin(), query.values.end(), holds); };
  bool any = false;
  if (query.op == QueryOperator::Holds) {
    const std::u32string text = UnitText(field, query.terms, unit, index);
    any = anyValue([&](const QueryValue& value) { return text.find(value.text) != std::u32string::npos; });
  } else if (ComparesText(field, query.terms)) {
    const std::u32string text = UnitText(field, query.terms, unit, index);
    any = anyValue([&](const QueryValue& value) { return Compare(query.op, text, value.text); });
  } else {
    const std::int64_t number = UnitNumber(field, query.terms, unit, index);
    any = anyValue([&](const QueryValue& value) { return Compare(query.op, number, value.number); });
  }
  return query.op == QueryOperator::NotEqual ? !any : any;
}

bool UnitMatchesAll(std::span<const UnitQuery> queries, const Unit& unit, int index) {
  return std::all_of(queries.begin(), queries.end(), [&](const UnitQuery& query) { return UnitMatches(query, unit, index); });
}

}  // namespace kest
