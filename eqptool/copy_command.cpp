/*
 * Turns a copy request into a list of record slots, then writes those slots from one source unit
 * onto each target. The field list is settled first, so a bad one is refused before the file is
 * read. Units are then looked up in a partial read when all are given by number, or in the whole
 * file otherwise. Edits go into a second table beside the one read, and the shared import ending
 * gets both to report and write the difference.
 */
#include "eqptool/copy_command.h"

#include <optional>
#include <string_view>

#include "eqptool/eqptool.h"
#include "eqptool/import_units.h"
#include "eqptool/message_text.h"
#include "eqptool/unit_select.h"
#include "equipment/field_names.h"
#include "equipment/unit_fields.h"

namespace kest {
namespace {

/// What copy takes from its source: these stored values, and the name or not.
struct CopiedFields {
  // A slot may be listed twice, as with "Cost,Cost"; the second write just stores the same value
  // again.
  std::vector<ValueSlot> slots;
  bool name = false;
};

/// The fields `options` asks for (every value when --fields is not given), or nullopt with `problem` set.
std::optional<CopiedFields> ReadCopiedFields(const CommandOptions& options, std::string& problem) {
  CopiedFields copied{.name = options.withName};
  if (!options.fieldsGiven) {
    for (const RecordField& field : kRecordFields) copied.slots.push_back(field.slot);
    return copied;
  }
  std::string_view list = options.fields;
  // The last name has no comma after it, so comma becomes npos, comma + 1 wraps to 0 and nothing
  // more is removed before the loop ends. "Cost," gives a second pass with an empty name, which is
  // refused.
  for (std::size_t comma = 0; comma != std::string_view::npos; list.remove_prefix(comma + 1)) {
    comma = list.find(',');
    const std::string_view written = list.substr(0, comma);
    const FieldLookup lookup = FindField(written);
    if (!lookup.field) {
      problem = lookup.problem;
      return std::nullopt;
    }
    const FieldName& field = *lookup.field;
    switch (field.role) {
      case FieldRole::Index:
        problem = "the index names the unit; it is not copied";
        return std::nullopt;
      case FieldRole::RawByte:
        // As the editor's paste: a byte no screen shows is the unit's own.
        problem = std::string(field.name) + " is kept as each unit has it; change it with set";
        return std::nullopt;
      case FieldRole::Name:
        copied.name = true;
        break;
      case FieldRole::Value:
        copied.slots.push_back(field.value->stored.slot);
        // One field can fill two slots, as Release Date does; a date part on its own adds just
        // one.
        if (HasSecond(*field.value)) copied.slots.push_back(field.value->second.slot);
        break;
      case FieldRole::DatePart:
        copied.slots.push_back(field.stored->slot);
        break;
    }
  }
  return copied;
}

}  // namespace

int CopyCommand(FileSystem& files, const std::string& fileName, const std::string& from,
                const std::vector<std::string>& to, const CommandOptions& options, Streams streams) {
  std::string problem;
  const std::optional<CopiedFields> copied = ReadCopiedFields(options, problem);
  if (!copied) {
    streams.err << "eqptool: copy: --fields \"" << EscapedText(options.fields) << "\": " << EscapedText(problem)
                << " (see \"eqptool copy --help\")\n";
    return kExitError;
  }
  LoadedFile loaded;
  // Units given by number are all that is read; a name looks at every unit.
  std::vector<std::string> named = to;
  named.insert(named.begin(), from);
  SomeUnits some;
  // One name among the arguments is enough to need the whole file, the source counting like the
  // targets.
  const bool byNumber = AllUnitNumbers(named);
  const std::optional<UnitTable> table =
      byNumber ? ReadNumberedUnits(files, fileName, named, RecoveryMode::Repair, some, streams.err)
               : OpenEquipmentFile(files, fileName, streams.err, RecoveryMode::Repair, &loaded);
  if (!table) return kExitError;
  const auto find = [&](const std::string& argument) {
    if (!byNumber) return FindUnitArgument(*table, argument, streams.err);
    return std::optional<int>(SlotOf(some, argument));
  };
  const std::optional<int> source = find(from);
  if (!source) return kExitError;
  ImportCheck check{.edited = *table};
  // Read from the table as loaded, not from the edited one, so no write below can alter the
  // source.
  const Unit& values = UnitAt(*table, *source);
  for (const std::string& argument : to) {
    const std::optional<int> target = find(argument);
    // Leaving here drops the edits already made for earlier targets, since nothing is written
    // before FinishImport.
    if (!target) return kExitError;
    Unit& unit = UnitAt(check.edited, *target);
    for (const ValueSlot slot : copied->slots) WriteSlot(unit.Stats, slot, ReadSlot(values.Stats, slot));
    if (copied->name) unit.Name = values.Name;
  }
  check.changedUnits = ChangedUnits(*table, check.edited);
  return FinishImport(files, check, *table, loaded, fileName, "the command line", options, streams, true, {},
                      byNumber ? &some : nullptr);
}

}  // namespace kest
