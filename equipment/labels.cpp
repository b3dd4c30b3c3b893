/*
 * Turns a coded value into its fixed-width text by searching the field's table, and checks at
 * compile time that the texts of each table share one width, so that a shorter text cannot leave
 * part of a longer one standing.
 */
#include "equipment/labels.h"

namespace kest {
namespace {

/// True when every text of the table has the table's width, "otherCodes" included.
constexpr bool OneWidth(const LabelTable& table) {
  for (const CodeLabel& label : table.labels) {
    if (static_cast<int>(label.text.size()) != table.Width()) return false;
  }
  return table.otherCodes.empty() || static_cast<int>(table.otherCodes.size()) == table.Width();
}
static_assert(OneWidth(TypeLabels) && OneWidth(TargetTypeLabels) && OneWidth(AirStatLabels) &&
              OneWidth(MovementTypeLabels) && OneWidth(AirCapabilityLabels) && OneWidth(StandardLocationLabels));

}  // namespace

std::string LabelText(const LabelTable& table, std::int32_t code) {
  for (const CodeLabel& label : table.labels) {
    if (label.code == code) return std::string(label.text);
  }
  if (!table.otherCodes.empty()) return std::string(table.otherCodes);
  std::string text = "code " + std::to_string(code);
  // Code 18 in the 15-wide Type table gets 8 blanks before "code 18"; a longer text is not cut.
  if (static_cast<int>(text.size()) < table.Width()) text.insert(0, static_cast<std::size_t>(table.Width()) - text.size(), ' ');
  return text;
}

}  // namespace kest
