#include "eqptool/eqptool_commands.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>

#include "eqptool/eqptool.h"
#include "eqptool/import_units.h"
#include "eqptool/kept_command.h"
#include "eqptool/message_text.h"
#include "eqptool/set_arithmetic.h"
#include "eqptool/text_files.h"
#include "eqptool/unit_csv.h"
#include "eqptool/unit_diff.h"
#include "eqptool/unit_list.h"
#include "eqptool/unit_select.h"
#include "equipment/equipment_file.h"
#include "equipment/record_reading.h"
#include "equipment/rescue.h"
#include "equipment/safe_save.h"
#include "equipment/unit_fields.h"
#include "equipment/unit_merge.h"
#include "equipment/unit_tables.h"

namespace kest {
namespace {

/// The file's number of unit `unit` of a table that holds only the units `some` read (all of them without).
int NumberOf(const SomeUnits* some, int unit) {
  return some ? some->numbers[static_cast<std::size_t>(unit - 1)] : unit;
}

/// " (columns skipped: A, B)" for the columns --ignore-unknown left out, or nothing.
std::string SkippedText(const ImportCheck& check) {
  std::string list;
  for (const std::string& name : check.skipped) list += (list.empty() ? "" : ", ") + name;
  if (list.empty()) return {};
  return EscapedText((check.skipped.size() == 1 ? " (column skipped: " : " (columns skipped: ") + list + ')');
}

/// Reports what a save found on the way and how it ended. False when it failed.
bool Reported(const SaveOutcome& outcome, std::ostream& err) {
  for (const std::string& note : outcome.notes) ReportFailure(err, note);
  if (outcome.Ok()) return true;
  ReportFailure(err, outcome.result.failure +
                         (outcome.changedSinceRead ? "; run the command again on the file as it is now" : ""));
  return false;
}

/// Writes `table` into `fileName` as the editor saves, only if the file is still as
/// `loaded` (else says what changed); reports what the save found on the way. False on failure.
bool SaveOnto(FileSystem& files, const UnitTable& table, const std::string& fileName, const LoadedFile& loaded,
              std::ostream& err) {
  return Reported(WriteUnitsInPlace(files, table, fileName, &loaded, RescuePlacesFromEnvironment()), err);
}

/// Writes `table`, which holds only the units `some` read, in their order, into `fileName` as the editor
/// saves, reading and writing nothing but those units: the file checked by the save to be as `some` found it.
bool SaveSomeOnto(FileSystem& files, const UnitTable& table, const std::string& fileName, const SomeUnits& some,
                  std::ostream& err) {
  std::vector<UnitToWrite> units;
  for (std::size_t i = 0; i < some.numbers.size(); ++i) {
    units.push_back({.unit = some.numbers[i], .before = BuildRecord(some.units[i]),
                     .after = BuildRecord(UnitAt(table, static_cast<int>(i) + 1))});
  }
  const SaveOutcome outcome = WriteSomeUnitsInPlace(files, fileName, some.status, units, RescuePlacesFromEnvironment());
  return Reported(outcome, err);
}

}  // namespace

int FinishImport(FileSystem& files, ImportCheck& check, const UnitTable& table, const LoadedFile& loaded,
                 const std::string& fileName, std::string_view source, const CommandOptions& options,
                 Streams streams, bool listed, std::span<const ValueNote> notes, const SomeUnits* some) {
  if (!check.problems.empty()) {
    for (const std::string& problem : check.problems) streams.err << problem << '\n';
    streams.err << EscapedText(fileName) << " not changed: " << check.problems.size()
                << (check.problems.size() == 1 ? " problem in " : " problems in ") << EscapedText(source)
                << '\n';
    return kExitDifferent;
  }
  // Stopped before anything is listed as changed: the listing would read as done.
  if (!options.dryRun && !check.changedUnits.empty() && !NoEditorInTheWay(files, fileName, options, streams.err)) {
    return kExitError;
  }
  if (options.dryRun || listed) {
    std::vector<int> units = check.changedUnits;
    std::vector<ValueNote> byUnit(notes.begin(), notes.end());
    const auto unitOrder = [](const ValueNote& a, const ValueNote& b) { return a.unit < b.unit; };
    std::stable_sort(byUnit.begin(), byUnit.end(), unitOrder);
    for (const ValueNote& note : byUnit) units.push_back(note.unit);
    std::ranges::sort(units);
    units.erase(std::unique(units.begin(), units.end()), units.end());
    for (int unit : units) {
      // Each unit gets only its own notes: a run over every unit stays linear in them.
      const auto [first, last] = std::equal_range(byUnit.begin(), byUnit.end(), ValueNote{.unit = unit}, unitOrder);
      IgnoreResult(WriteUnitDifferences(table, check.edited, unit, streams.out, ColumnsOf(options.shown), listed,
                                        std::span<const ValueNote>(first, last), NumberOf(some, unit)),
                   "a unit is listed only when it changed or has a note to write");
    }
  }
  if (options.dryRun) {
    streams.out << CountText(check.changedUnits.size(), "unit") << " would change in " << EscapedText(fileName)
                << SkippedText(check) << " (dry run, nothing written)\n";
    return kExitOk;
  }
  // The editor's save: every unit record rebuilt and written back in place.
  if (!check.changedUnits.empty() && !(some ? SaveSomeOnto(files, check.edited, fileName, *some, streams.err)
                                             : SaveOnto(files, check.edited, fileName, loaded, streams.err))) {
    return kExitError;
  }
  streams.out << CountText(check.changedUnits.size(), "unit") << " changed in " << EscapedText(fileName)
              << SkippedText(check) << '\n';
  return kExitOk;
}

namespace {

/// The three values of a conflict as the editor shows them, where that differs from the
/// stored numbers (Cost, coded fields); empty otherwise.
std::string ShownConflict(const MergeConflict& conflict) {
  const RecordField* field = FindRecordField(conflict.field);
  const UnitField* shown = field ? FieldOfSlot(field->slot) : nullptr;
  if (!shown || shown->kind == ShownKind::ReleaseDate || (shown->kind == ShownKind::Number && shown->scale == 1)) {
    return {};
  }
  const auto text = [&](const std::string& value) {
    UnitStats stats;
    WriteSlot(stats, field->slot, std::stoi(value));
    return std::string(TrimBlanks(ShownText(*shown, stats)));
  };
  return " (shown " + text(conflict.base) + ", " + text(conflict.ours) + ", " + text(conflict.theirs) + ")";
}

/// A conflict with its unit and three values, as merge lists it.
std::string ConflictText(const MergeConflict& conflict, const UnitTable& ours) {
  // Names come as 20-byte fields; shown like export shows them.
  const auto text = [&](const std::string& value) {
    return conflict.field == "name" ? '"' + NameToCsv(value) + '"' : value;
  };
  return "conflict in unit " + std::to_string(conflict.unit) + " \"" + NameToCsv(UnitAt(ours, conflict.unit).Name) +
         "\", " + std::string(conflict.field) + ": base " + text(conflict.base) + ", ours " + text(conflict.ours) +
         ", theirs " + text(conflict.theirs) + ShownConflict(conflict);
}

}  // namespace

std::optional<int> FindUnitArgument(const UnitTable& table, const std::string& argument, std::ostream& err) {
  const UnitLookup lookup = FindUnit(table, argument);
  if (!lookup.problem.empty()) {
    ReportFailure(err, lookup.problem);
    return std::nullopt;
  }
  return lookup.unit;
}

namespace {

/// One FIELD=VALUE of set, or FIELD+=N / FIELD-=N for a change by N, FIELD*=X / FIELD/=X for a factor X.
struct SetAssignment {
  const UnitColumn* column = nullptr;  ///< nullptr when the field is refused
  std::string value;
  SetOperator op = SetOperator::Assign;
  std::int64_t delta = 0;  ///< for Add and Subtract, with its sign
  Decimal factor;          ///< for Multiply and Divide
};

/// Reads the number of a change (`change.op` other than Assign) into `change`; returns what is wrong, or nothing.
std::string ReadChangeNumber(SetAssignment& change) {
  std::string problem;
  if (change.op == SetOperator::Multiply || change.op == SetOperator::Divide) {
    const std::optional<Decimal> factor = ReadDecimal(change.value, problem);
    if (factor && factor->numerator == 0 && change.op == SetOperator::Divide) return "/=0 divides by zero";
    if (factor) change.factor = *factor;
    return problem;
  }
  const std::optional<std::int64_t> delta = ReadWholeNumber(change.value, problem);
  if (!delta) return problem;
  const int sign = change.op == SetOperator::Add ? 1 : -1;
  // A step this large leaves every range from any value; refused as typed, before a sum could overflow.
  if (*delta > std::int64_t{1} << 40 || *delta < -(std::int64_t{1} << 40)) {
    return "a change by " + std::string(sign > 0 ? "+" : "-") + change.value + " is out of range from any value";
  }
  change.delta = sign * *delta;
  return {};
}

/// The assignment `text` is, or nullopt when it is not FIELD=VALUE; a refused field is a problem.
std::optional<SetAssignment> ReadAssignment(const std::string& text, std::span<const UnitColumn> columns,
                                            const std::string& where, std::vector<std::string>& problems) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) return std::nullopt;
  SetAssignment change{.value = text.substr(equals + 1)};
  std::string field = text.substr(0, equals);
  change.op = TakeOperator(field);
  const UnitColumn* column = FindUnitColumn(columns, field);
  const auto refuse = [&](const std::string& what) {
    problems.push_back(where + ": column " + field + ": " + what);
    return change;
  };
  if (!column) return refuse(UnknownColumnProblem(columns, field));
  if (column->kind == ColumnKind::Index) return refuse("the index names the unit; it cannot be set");
  if (change.op != SetOperator::Assign) {
    if (!IsNumberColumn(*column)) {
      return refuse(std::string(OperatorText(change.op)) + " changes numbers, and this is no number");
    }
    const std::string problem = ReadChangeNumber(change);
    if (!problem.empty()) return refuse(problem);
  }
  change.column = column;
  return change;
}

/// What set's arithmetic made of the units: the values it held to their range, the results it refused.
struct ArithmeticOutcome {
  std::vector<ValueNote> clamped;
  std::vector<std::string> problems;  ///< one for each unit and field out of range
};

/// The row that applies `changes` to `unit` of `table`, unit `number` of its file; a change is worked
/// out from the unit's value, and a result out of range is held to the range (`clamp`) or refused in `outcome`.
InputRow SetRow(const UnitTable& table, int unit, int number, std::span<const UnitColumn> columns,
                const std::vector<SetAssignment>& changes, bool clamp, ArithmeticOutcome& outcome) {
  InputRow row{.where = "unit " + std::to_string(number),
               .cells = {{.column = FindUnitColumn(columns, "index"), .text = std::to_string(unit)}}};
  for (const SetAssignment& change : changes) {
    if (change.op == SetOperator::Assign) {
      row.cells.push_back({.column = change.column, .text = change.value});
      continue;
    }
    const std::int64_t before = ColumnNumber(table, unit, *change.column);
    const bool sum = change.op == SetOperator::Add || change.op == SetOperator::Subtract;
    const std::int64_t result =
        sum ? before + change.delta : ScaleValue(before, change.op, change.factor, ColumnStep(*change.column));
    const ValueRange range = ColumnRange(*change.column);
    const std::int64_t held = std::clamp<std::int64_t>(result, range.lowest, range.highest);
    if (held != result && !clamp) {
      outcome.problems.push_back(row.where + ": column " + std::string(change.column->name) + ": " +
                                 std::to_string(before) + ' ' + std::string(OperatorText(change.op).substr(0, 1)) + ' ' +
                                 change.value + " gives " + std::to_string(result) + ", out of range " +
                                 std::to_string(range.lowest) + " to " + std::to_string(range.highest) +
                                 " (--clamp stops at " + std::to_string(held) + ')');
      continue;
    }
    if (held != result) {
      outcome.clamped.push_back({.unit = unit, .column = change.column, .text = "clamped from " + std::to_string(result)});
    }
    row.cells.push_back({.column = change.column, .text = std::to_string(held)});
  }
  return row;
}

/// The units `options` select in `table` (every unit without a selection), or the exit status
/// after saying why none: 2 for a selection that is wrong, 1 for one that selects nothing.
struct Selected {
  std::vector<int> units;
  int status = kExitOk;
};

SelectionAsked AskedOf(const CommandOptions& options) {
  return {.units = options.units, .nameGiven = options.nameGiven, .name = options.name, .where = options.where,
          .shown = options.shown};
}

Selected SelectedUnits(const UnitTable& table, const std::string& fileName, const CommandOptions& options,
                       std::ostream& err) {
  UnitSelection selection = SelectUnits(table, AskedOf(options));
  if (!selection.problem.empty()) {
    ReportFailure(err, selection.problem);
    return {.status = kExitError};
  }
  if (selection.units.empty() && SelectsSome(AskedOf(options))) {
    ReportFailure(err, "no unit matches the selection in " + fileName);
    return {.status = kExitDifferent};
  }
  return {.units = std::move(selection.units)};
}

/// One field of --columns or --sort, with the minus that makes a sort descending.
struct ListedField {
  const UnitColumn* column = nullptr;
  bool minus = false;
};

/// The fields of `list` ("Type,Cost" or, where `signed_`, "Cost,-Movement") among `columns`,
/// or nullopt after saying which one is wrong.
std::optional<std::vector<ListedField>> ReadFieldList(std::string_view list, std::string_view option, bool signed_,
                                                      std::span<const UnitColumn> columns, std::ostream& err) {
  std::vector<ListedField> fields;
  while (true) {
    const std::size_t comma = list.find(',');
    std::string_view item = TrimBlanks(list.substr(0, comma));
    ListedField field;
    if (signed_ && (item.starts_with('-') || item.starts_with('+'))) {
      field.minus = item.front() == '-';
      item = TrimBlanks(item.substr(1));
    }
    field.column = FindUnitColumn(columns, item);
    if (!field.column) {
      ReportFailure(err, std::string(option) + ": column " + std::string(item) + ": " +
                             UnknownColumnProblem(columns, item));
      return std::nullopt;
    }
    fields.push_back(field);
    if (comma == std::string_view::npos) return fields;
    list = list.substr(comma + 1);
  }
}

/// The list's columns when --columns does not say: what fits 80 columns and tells units apart.
constexpr std::string_view kListColumns[] = {"Type", "SoftAttack", "HardAttack", "AirAttack", "NavalAttack",
                                             "Cost", "Movement"};

/// The columns to write: every column (export) or kListColumns (list) without --columns; with
/// it, index and name and then the fields it names, each once. Nullopt after saying why not.
std::optional<std::vector<UnitColumn>> ChosenColumns(const CommandOptions& options, bool list, std::ostream& err) {
  const std::span<const UnitColumn> all = ColumnsOf(options.shown);
  if (!options.columnsGiven && !list) return std::vector<UnitColumn>(all.begin(), all.end());
  std::string names = "index,name";
  if (options.columnsGiven) {
    names += ',' + options.columns;
  } else {
    for (std::string_view name : kListColumns) names += ',' + std::string(name);
  }
  const std::optional<std::vector<ListedField>> fields = ReadFieldList(names, "--columns", false, all, err);
  if (!fields) return std::nullopt;
  std::vector<UnitColumn> columns;
  for (const ListedField& field : *fields) {
    if (std::ranges::find(columns, field.column->name, &UnitColumn::name) == columns.end()) {
      columns.push_back(*field.column);
    }
  }
  return columns;
}

/// Writes the units `options` select in the columns and order asked, as export and list do;
/// `list` takes the list's columns and table by default, and writes only to standard output.
int WriteSelectedUnits(FileSystem& files, const std::string& fileName, const CommandOptions& options, Streams streams,
                       bool list) {
  const std::optional<UnitTable> table = OpenEquipmentFile(files, fileName, streams.err, RecoveryMode::ReadOnly);
  if (!table) return kExitError;
  const bool toStandardOutput = list || options.output.empty() || options.output == "-";
  // Writing the export over the file it comes from would destroy the file.
  if (!toStandardOutput && SameFile(files, fileName, options.output)) {
    ReportFailure(streams.err, options.output + ": is the equipment file itself; choose another output file");
    return kExitError;
  }
  const std::optional<std::vector<UnitColumn>> columns = ChosenColumns(options, list, streams.err);
  if (!columns) return kExitError;
  Selected selected = SelectedUnits(*table, fileName, options, streams.err);
  if (selected.status != kExitOk) return selected.status;
  if (!options.sort.empty()) {
    const std::optional<std::vector<ListedField>> fields =
        ReadFieldList(options.sort, "--sort", true, ColumnsOf(options.shown), streams.err);
    if (!fields) return kExitError;
    std::vector<SortKey> keys;
    for (const ListedField& field : *fields) keys.push_back({.column = field.column, .descending = field.minus});
    SortUnits(*table, keys, selected.units);
  }
  const TextFormat& format =
      options.format ? *options.format : list ? *FindTextFormat("table", false) : TextFormats().front();
  const std::string text = format.write(*table, *columns, selected.units);
  if (toStandardOutput) {
    streams.out << text;
    return kExitOk;
  }
  return WriteTextFile(files, options.output, text, streams.err) ? kExitOk : kExitError;
}

}  // namespace

std::optional<UnitTable> OpenEquipmentFile(FileSystem& files, const std::string& fileName, std::ostream& err,
                                           RecoveryMode mode, LoadedFile* loaded) {
  // Held until the file is read: no save of ours writes it meanwhile.
  FileHandle held(files);
  const SaveRecovery recovery = FinishInterruptedSave(files, fileName, RescuePlacesFromEnvironment(), mode, &held);
  if (!recovery.note.empty()) ReportFailure(err, recovery.note);
  if (!recovery.usable) return std::nullopt;
  const FileCheck check = CheckEquipmentFile(files, fileName);
  if (check.outcome != FileCheck::Outcome::Ok) {
    ReportFailure(err, check.message);
    return std::nullopt;
  }
  UnitTable table = CreateUnitTable(check.recordCount);
  LoadedFile read;
  if (const FileResult load = LoadUnits(files, table, fileName, read); !load.Ok()) {
    ReportFailure(err, load.failure);
    return std::nullopt;
  }
  UsePutBack(recovery, table, read);
  if (loaded != nullptr) *loaded = std::move(read);
  return table;
}

bool AllUnitNumbers(std::span<const std::string> arguments) {
  // Any count: only whether each is a number matters here.
  return !arguments.empty() && std::ranges::all_of(arguments, [](const std::string& argument) {
    return FindUnitByNumber(argument, std::numeric_limits<int>::max()).has_value();
  });
}

std::optional<UnitTable> ReadNumberedUnits(FileSystem& files, const std::string& fileName,
                                           std::span<const std::string> arguments, RecoveryMode mode,
                                           SomeUnits& read, std::ostream& err) {
  std::vector<int> numbers;
  for (const std::string& argument : arguments) {
    numbers.push_back(FindUnitByNumber(argument, std::numeric_limits<int>::max())->unit);
  }
  const FileResult result = ReadSomeUnits(files, fileName, numbers, RescuePlacesFromEnvironment(), mode, read);
  if (!read.note.empty()) ReportFailure(err, read.note);
  if (!result.Ok()) {
    ReportFailure(err, result.failure);
    return std::nullopt;
  }
  // Every argument is checked before any unit is used, as when they are found in the whole table.
  for (const std::string& argument : arguments) {
    if (const UnitLookup lookup = *FindUnitByNumber(argument, UnitCount(read)); !lookup.problem.empty()) {
      ReportFailure(err, lookup.problem);
      return std::nullopt;
    }
  }
  return UnitTable{.Units = read.units};
}

int SlotOf(const SomeUnits& read, const std::string& argument) {
  const int number = FindUnitByNumber(argument, UnitCount(read))->unit;
  return static_cast<int>(std::ranges::lower_bound(read.numbers, number) - read.numbers.begin()) + 1;
}

int ExportCommand(FileSystem& files, const std::string& fileName, const CommandOptions& options, Streams streams) {
  return WriteSelectedUnits(files, fileName, options, streams, false);
}

int ListCommand(FileSystem& files, const std::string& fileName, const CommandOptions& options, Streams streams) {
  return WriteSelectedUnits(files, fileName, options, streams, true);
}

int ImportCommand(FileSystem& files, const std::string& fileName, const std::string& inputName,
                  const CommandOptions& options, Streams streams) {
  LoadedFile loaded;
  const std::optional<UnitTable> table =
      OpenEquipmentFile(files, fileName, streams.err, RecoveryMode::Repair, &loaded);
  if (!table) return kExitError;
  // Each row is checked and applied as it is read: the input is never held whole.
  TextSource text;
  if (OpenTextSource(text, files, inputName, streams.in)) {
    const TextFormat& format = options.format ? *options.format : DetectTextFormat(ReadAhead(text));
    ImportCheck check = CheckImport(*table, text, text.name, format.read, options.shown, options.ignoreUnknown);
    if (text.failure.empty()) return FinishImport(files, check, *table, loaded, fileName, text.name, options, streams);
  }
  ReportFailure(streams.err, text.failure);
  return kExitError;
}

int DiffCommand(FileSystem& files, const std::string& aName, const std::string& bName, const CommandOptions& options,
                Streams streams) {
  const std::optional<UnitTable> a = OpenEquipmentFile(files, aName, streams.err, RecoveryMode::ReadOnly);
  if (!a) return kExitError;
  const std::optional<UnitTable> b = OpenEquipmentFile(files, bName, streams.err, RecoveryMode::ReadOnly);
  if (!b) return kExitError;
  std::vector<int> units;
  if (SelectsSome(AskedOf(options))) {
    // A unit is compared when it is selected in either file: one that stops matching is a change too.
    std::vector<bool> chosen(static_cast<std::size_t>(std::max(UnitCount(*a), UnitCount(*b))) + 1);
    for (const UnitSelection& selection : {SelectUnits(*a, AskedOf(options)), SelectUnits(*b, AskedOf(options))}) {
      if (!selection.problem.empty()) {
        ReportFailure(streams.err, selection.problem);
        return kExitError;
      }
      for (int unit : selection.units) chosen[static_cast<std::size_t>(unit)] = true;
    }
    for (int unit = 1; unit < static_cast<int>(chosen.size()); ++unit) {
      if (chosen[static_cast<std::size_t>(unit)]) units.push_back(unit);
    }
    if (units.empty()) {
      ReportFailure(streams.err, "no unit matches the selection in " + aName + " or " + bName);
      return kExitDifferent;
    }
  }
  return WriteTableDifferences(*a, aName, *b, bName, streams.out, ColumnsOf(options.shown),
                               units.empty() ? nullptr : &units)
             ? kExitDifferent
             : kExitOk;
}

namespace {

/// Show of units given only by number: their records are all it reads. False, with nothing
/// done, when an argument is no number or the selection options must look at other units.
bool ShowByNumber(FileSystem& files, const std::string& fileName, const std::vector<std::string>& units,
                  const CommandOptions& options, Streams streams, int& status) {
  if (options.all || SelectsSome(AskedOf(options)) || !AllUnitNumbers(units)) return false;
  SomeUnits read;
  const std::optional<UnitTable> table = ReadNumberedUnits(files, fileName, units, RecoveryMode::ReadOnly, read,
                                                           streams.err);
  status = table ? kExitOk : kExitError;
  for (std::size_t i = 0; table && i < units.size(); ++i) {
    if (i > 0) streams.out << '\n';
    const int slot = SlotOf(read, units[i]);
    WriteShownUnit(UnitAt(*table, slot), NumberOf(&read, slot), streams.out, options.raw);
  }
  return true;
}

}  // namespace

int ShowCommand(FileSystem& files, const std::string& fileName, const std::vector<std::string>& units,
                const CommandOptions& options, Streams streams) {
  if (int status = kExitOk; ShowByNumber(files, fileName, units, options, streams, status)) return status;
  const std::optional<UnitTable> table = OpenEquipmentFile(files, fileName, streams.err, RecoveryMode::ReadOnly);
  if (!table) return kExitError;
  std::vector<int> found = options.all ? AllUnits(*table) : std::vector<int>{};
  for (const std::string& argument : units) {
    const std::optional<int> unit = FindUnitArgument(*table, argument, streams.err);
    if (!unit) return kExitError;
    found.push_back(*unit);
  }
  const Selected selected = SelectedUnits(*table, fileName, options, streams.err);
  if (selected.status != kExitOk) return selected.status;
  if (found.empty() && !options.all) {
    found = selected.units;
  } else if (SelectsSome(AskedOf(options))) {
    // UNITs and --all are narrowed by the selection, in the order given.
    std::erase_if(found, [&](int unit) { return !std::ranges::binary_search(selected.units, unit); });
    if (found.empty()) {
      ReportFailure(streams.err, "no unit given matches the selection in " + fileName);
      return kExitDifferent;
    }
  }
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (i > 0) streams.out << '\n';
    if (options.all) {
      WriteUnitView(*table, found[i], streams.out, options.raw);
    } else {
      WriteShownUnit(*table, found[i], streams.out, options.raw);
    }
  }
  return kExitOk;
}

int SetCommand(FileSystem& files, const std::string& fileName, const std::optional<std::string>& unitArgument,
               const std::vector<std::string>& assignments, const CommandOptions& options, Streams streams) {
  LoadedFile loaded;
  // A unit given by number is all that is read; a name, or a selection, looks at every unit.
  SomeUnits some;
  const bool byNumber = unitArgument && AllUnitNumbers(std::span(&*unitArgument, 1));
  const std::optional<UnitTable> table =
      byNumber
          ? ReadNumberedUnits(files, fileName, std::span(&*unitArgument, 1), RecoveryMode::Repair, some, streams.err)
          : OpenEquipmentFile(files, fileName, streams.err, RecoveryMode::Repair, &loaded);
  if (!table) return kExitError;
  const SomeUnits* read = byNumber ? &some : nullptr;
  std::vector<int> units;
  if (unitArgument) {
    const std::optional<int> unit = byNumber ? 1 : FindUnitArgument(*table, *unitArgument, streams.err);
    if (!unit) return kExitError;
    units.push_back(*unit);
  }
  const std::span<const UnitColumn> columns = ColumnsOf(options.shown);
  // Problems of the command line itself are said once, not once for every unit.
  const std::string where = unitArgument ? "unit " + std::to_string(NumberOf(read, units.front())) : "the command line";
  InputRows input;
  std::vector<SetAssignment> changes;
  std::set<const UnitColumn*> seen;
  for (const std::string& text : assignments) {
    const std::optional<SetAssignment> change = ReadAssignment(text, columns, where, input.problems);
    if (!change) {
      streams.err << "eqptool: set: \"" << EscapedText(text) << "\" is not FIELD=VALUE (see \"eqptool set --help\")\n";
      return kExitError;
    }
    if (!change->column) continue;
    if (!seen.insert(change->column).second) {
      input.problems.push_back(where + ": column " + std::string(change->column->name) + ": appears more than once");
    } else {
      changes.push_back(*change);
    }
  }
  if (!unitArgument) {
    Selected selected = SelectedUnits(*table, fileName, options, streams.err);
    if (selected.status != kExitOk) return selected.status;
    units = std::move(selected.units);
  }
  ArithmeticOutcome arithmetic;
  for (int unit : units) {
    input.rows.push_back(SetRow(*table, unit, NumberOf(read, unit), columns, changes, options.clamp, arithmetic));
  }
  ImportCheck check = CheckRows(*table, input);
  // A value refused for one unit is refused for each: say it once. A result out of range is each unit's own.
  std::set<std::string> said;
  std::erase_if(check.problems, [&](const std::string& problem) {
    return !said.insert(problem.substr(problem.find(": ") + 1)).second;
  });
  check.problems.insert(check.problems.end(), arithmetic.problems.begin(), arithmetic.problems.end());
  return FinishImport(files, check, *table, loaded, fileName, "the command line", options, streams, true,
                      arithmetic.clamped, read);
}

int MergeCommand(FileSystem& files, const std::string& baseName, const std::string& oursName,
                 const std::string& theirsName, const CommandOptions& options, Streams streams) {
  // --conflicts only reads: OURS is left as it is, as BASE and THEIRS are.
  const bool toOurs = !options.conflicts && (options.output.empty() || SameFile(files, options.output, oursName));
  const std::optional<UnitTable> base = OpenEquipmentFile(files, baseName, streams.err, RecoveryMode::ReadOnly);
  if (!base) return kExitError;
  LoadedFile oursLoaded;
  const std::optional<UnitTable> ours = OpenEquipmentFile(
      files, oursName, streams.err, toOurs ? RecoveryMode::Repair : RecoveryMode::ReadOnly, &oursLoaded);
  if (!ours) return kExitError;
  const std::optional<UnitTable> theirs = OpenEquipmentFile(files, theirsName, streams.err, RecoveryMode::ReadOnly);
  if (!theirs) return kExitError;
  if (UnitCount(*base) != UnitCount(*ours) || UnitCount(*base) != UnitCount(*theirs)) {
    ReportFailure(streams.err, "cannot merge: the unit counts differ: " + std::to_string(UnitCount(*base)) + " in " +
                                   baseName + ", " + std::to_string(UnitCount(*ours)) + " in " + oursName + ", " +
                                   std::to_string(UnitCount(*theirs)) + " in " + theirsName + "; nothing written");
    return kExitError;
  }
  MergeResult merge = MergeUnits(*base, *ours, *theirs);
  if (!merge.merged) {
    ReportFailure(streams.err, "cannot merge: " + merge.problem + "; nothing written");
    return kExitError;
  }
  if (options.conflicts) {
    for (const MergeConflict& conflict : merge.conflicts) streams.out << ConflictText(conflict, *ours) << '\n';
    return merge.conflicts.empty() ? kExitOk : kExitDifferent;
  }
  const bool writes = !toOurs || merge.takenFromTheirs > 0;
  if (writes && !NoEditorInTheWay(files, toOurs ? oursName : options.output, options, streams.err)) return kExitError;
  if (!toOurs) {
    // OURS's bytes with the merged records: the count word, record 0 and the trailing bytes,
    // streamed, are OURS's.
    const std::string records = RecordBytes(merge.table);
    if (!WriteWithBytesOf(files, options.output, records, RecordOffset(1), oursName, streams.err)) return kExitError;
  } else if (merge.takenFromTheirs > 0 && !SaveOnto(files, merge.table, oursName, oursLoaded, streams.err)) {
    return kExitError;  // the editor's save: all or nothing
  }
  for (const MergeConflict& conflict : merge.conflicts) {
    streams.err << "eqptool: " << ConflictText(conflict, *ours) << "; ours kept\n";
  }
  if (merge.conflicts.empty()) return kExitOk;
  // No file names: as a merge driver, all three are git's temporary files.
  streams.err << "eqptool: " << merge.conflicts.size() << (merge.conflicts.size() == 1 ? " conflict" : " conflicts")
              << ", ours kept; " << merge.takenFromTheirs
              << (merge.takenFromTheirs == 1 ? " change" : " changes") << " taken from theirs\n";
  return kExitDifferent;
}

}  // namespace kest
