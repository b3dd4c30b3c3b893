#include "eqptool/eqptool_commands.h"

#include <algorithm>
#include <cstdint>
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
#include "eqptool/unit_select.h"
#include "equipment/equipment_file.h"
#include "equipment/rescue.h"
#include "equipment/safe_save.h"
#include "equipment/unit_fields.h"
#include "equipment/unit_merge.h"
#include "equipment/unit_tables.h"

namespace kest {
namespace {

std::string UnitsText(std::size_t count) { return std::to_string(count) + (count == 1 ? " unit" : " units"); }

/// " (columns skipped: A, B)" for the columns --ignore-unknown left out, or nothing.
std::string SkippedText(const ImportCheck& check) {
  std::string list;
  for (const std::string& name : check.skipped) list += (list.empty() ? "" : ", ") + name;
  if (list.empty()) return {};
  return EscapedText((check.skipped.size() == 1 ? " (column skipped: " : " (columns skipped: ") + list + ')');
}

/// Writes `table` into `fileName` as the editor saves, only if the file is still as
/// `loaded` (else says what changed); reports what the save found on the way. False on failure.
bool SaveOnto(FileSystem& files, const UnitTable& table, const std::string& fileName, const LoadedFile& loaded,
              std::ostream& err) {
  try {
    const SaveOutcome outcome = WriteUnitsInPlace(files, table, fileName, &loaded, RescuePlacesFromEnvironment());
    for (const std::string& note : outcome.notes) ReportFailure(err, note);
    return true;
  } catch (const FileChanged& changed) {
    ReportFailure(err, std::string(changed.what()) + "; run the command again on the file as it is now");
  } catch (const FileError& error) {
    ReportFailure(err, error.what());
  }
  return false;
}

}  // namespace

int FinishImport(FileSystem& files, ImportCheck& check, const UnitTable& table, const LoadedFile& loaded,
                 const std::string& fileName, std::string_view source, const CommandOptions& options,
                 Streams streams, bool listed, std::span<const ValueNote> notes) {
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
      WriteUnitDifferences(table, check.edited, unit, streams.out, ColumnsOf(options.shown), listed,
                           std::span<const ValueNote>(first, last));
    }
  }
  if (options.dryRun) {
    streams.out << UnitsText(check.changedUnits.size()) << " would change in " << EscapedText(fileName)
                << SkippedText(check) << " (dry run, nothing written)\n";
    return kExitOk;
  }
  // The editor's save: every unit record rebuilt and written back in place.
  if (!check.changedUnits.empty() && !SaveOnto(files, check.edited, fileName, loaded, streams.err)) return kExitError;
  streams.out << UnitsText(check.changedUnits.size()) << " changed in " << EscapedText(fileName)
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

/// The row that applies `changes` to `unit`; a change is worked out from the unit's value, and a
/// result out of range is held to the range (`clamp`) or refused in `outcome`.
InputRow SetRow(const UnitTable& table, int unit, std::span<const UnitColumn> columns,
                const std::vector<SetAssignment>& changes, bool clamp, ArithmeticOutcome& outcome) {
  InputRow row{.where = "unit " + std::to_string(unit),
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

/// The units --units, --name and --where select together, or nullopt after saying why the
/// selection is wrong; a refused --where value is a problem.
std::optional<std::vector<int>> SelectForSet(const UnitTable& table, const CommandOptions& options,
                                             std::span<const UnitColumn> columns, std::vector<std::string>& problems,
                                             Streams streams) {
  const UnitSelection selection = SelectUnits(table, options.units, options.nameGiven, options.name);
  if (!selection.problem.empty()) {
    ReportFailure(streams.err, selection.problem);
    return std::nullopt;
  }
  std::vector<int> units = selection.units;
  UnitTable probe = table;
  for (const std::string& test : options.where) {
    const std::size_t equals = test.find('=');
    if (equals == std::string::npos) {
      streams.err << "eqptool: set: --where \"" << EscapedText(test)
                  << "\" is not FIELD=VALUE (see \"eqptool set --help\")\n";
      return std::nullopt;
    }
    const std::string field = test.substr(0, equals);
    const std::string value = test.substr(equals + 1);
    const UnitColumn* column = FindUnitColumn(columns, field);
    if (!column || column->kind == ColumnKind::Index) {
      problems.push_back("--where: column " + field + ": " +
                         (column ? "pick units by their index with --units" : UnknownColumnProblem(columns, field)));
      return units;
    }
    // A unit matches when the value, stored in it, changes nothing: "Ground" matches every code that shows so.
    std::string refused;
    std::erase_if(units, [&](int unit) {
      const std::string problem = ApplyCellText(probe, unit, *column, value);
      if (refused.empty()) refused = problem;
      const bool same = BuildRecord(UnitAt(probe, unit)) == BuildRecord(UnitAt(table, unit));
      UnitAt(probe, unit) = UnitAt(table, unit);
      return !same;
    });
    if (!refused.empty()) {
      problems.push_back("--where: column " + field + ": " + refused);
      return units;
    }
  }
  return units;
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
  try {
    LoadedFile read;
    LoadUnits(files, table, fileName, read);
    UsePutBack(recovery, table, read);
    if (loaded != nullptr) *loaded = std::move(read);
  } catch (const FileError& error) {
    ReportFailure(err, error.what());
    return std::nullopt;
  }
  return table;
}

int ExportCommand(FileSystem& files, const std::string& fileName, const CommandOptions& options, Streams streams) {
  const std::optional<UnitTable> table = OpenEquipmentFile(files, fileName, streams.err, RecoveryMode::ReadOnly);
  if (!table) return kExitError;
  const bool toStandardOutput = options.output.empty() || options.output == "-";
  // Writing the export over the file it comes from would destroy the file.
  if (!toStandardOutput && SameFile(files, fileName, options.output)) {
    ReportFailure(streams.err, options.output + ": is the equipment file itself; choose another output file");
    return kExitError;
  }
  const UnitSelection selection = SelectUnits(*table, options.units, options.nameGiven, options.name);
  if (!selection.problem.empty()) {
    ReportFailure(streams.err, selection.problem);
    return kExitError;
  }
  const std::span<const UnitColumn> columns = ColumnsOf(options.shown);
  const TextFormat& format = options.format ? *options.format : TextFormats().front();
  const std::string text = format.write(*table, columns, selection.units);
  if (toStandardOutput) {
    streams.out << text;
    return kExitOk;
  }
  return WriteTextFile(files, options.output, text, streams.err) ? kExitOk : kExitError;
}

int ImportCommand(FileSystem& files, const std::string& fileName, const std::string& inputName,
                  const CommandOptions& options, Streams streams) {
  LoadedFile loaded;
  const std::optional<UnitTable> table =
      OpenEquipmentFile(files, fileName, streams.err, RecoveryMode::Repair, &loaded);
  if (!table) return kExitError;
  const std::optional<std::string> text = ReadInput(files, inputName, streams.in, streams.err);
  if (!text) return kExitError;
  const std::string source = inputName == "-" ? "standard input" : inputName;
  const TextFormat& format = options.format ? *options.format : DetectTextFormat(*text);
  ImportCheck check = CheckImport(*table, *text, source, format.read, options.shown, options.ignoreUnknown);
  return FinishImport(files, check, *table, loaded, fileName, source, options, streams);
}

int DiffCommand(FileSystem& files, const std::string& aName, const std::string& bName, const CommandOptions& options,
                Streams streams) {
  const std::optional<UnitTable> a = OpenEquipmentFile(files, aName, streams.err, RecoveryMode::ReadOnly);
  if (!a) return kExitError;
  const std::optional<UnitTable> b = OpenEquipmentFile(files, bName, streams.err, RecoveryMode::ReadOnly);
  if (!b) return kExitError;
  return WriteTableDifferences(*a, aName, *b, bName, streams.out, ColumnsOf(options.shown)) ? kExitDifferent
                                                                                           : kExitOk;
}

int ShowCommand(FileSystem& files, const std::string& fileName, const std::vector<std::string>& units,
                const CommandOptions& options, Streams streams) {
  const std::optional<UnitTable> table = OpenEquipmentFile(files, fileName, streams.err, RecoveryMode::ReadOnly);
  if (!table) return kExitError;
  std::vector<int> found = options.all ? AllUnits(*table) : std::vector<int>{};
  for (const std::string& argument : units) {
    const std::optional<int> unit = FindUnitArgument(*table, argument, streams.err);
    if (!unit) return kExitError;
    found.push_back(*unit);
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
  const std::optional<UnitTable> table =
      OpenEquipmentFile(files, fileName, streams.err, RecoveryMode::Repair, &loaded);
  if (!table) return kExitError;
  std::vector<int> units;
  if (unitArgument) {
    const std::optional<int> unit = FindUnitArgument(*table, *unitArgument, streams.err);
    if (!unit) return kExitError;
    units.push_back(*unit);
  }
  const std::span<const UnitColumn> columns = ColumnsOf(options.shown);
  // Problems of the command line itself are said once, not once for every unit.
  const std::string where = unitArgument ? "unit " + std::to_string(units.front()) : "the command line";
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
    const std::optional<std::vector<int>> selected = SelectForSet(*table, options, columns, input.problems, streams);
    if (!selected) return kExitError;
    units = *selected;
    if (units.empty() && input.problems.empty()) {
      streams.err << "eqptool: no unit is selected; " << EscapedText(fileName) << " not changed\n";
      return kExitDifferent;
    }
  }
  ArithmeticOutcome arithmetic;
  for (int unit : units) input.rows.push_back(SetRow(*table, unit, columns, changes, options.clamp, arithmetic));
  ImportCheck check = CheckRows(*table, input);
  // A value refused for one unit is refused for each: say it once. A result out of range is each unit's own.
  std::set<std::string> said;
  std::erase_if(check.problems, [&](const std::string& problem) {
    return !said.insert(problem.substr(problem.find(": ") + 1)).second;
  });
  check.problems.insert(check.problems.end(), arithmetic.problems.begin(), arithmetic.problems.end());
  return FinishImport(files, check, *table, loaded, fileName, "the command line", options, streams, true,
                      arithmetic.clamped);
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
  try {
    if (!toOurs) {
      // OURS's bytes with the merged records: the count word, record 0 and the trailing bytes,
      // streamed, are OURS's.
      const std::string records = RecordBytes(merge.table);
      if (!WriteWithBytesOf(files, options.output, records, RecordOffset(1), oursName, streams.err)) return kExitError;
    } else if (merge.takenFromTheirs > 0 && !SaveOnto(files, merge.table, oursName, oursLoaded, streams.err)) {
      return kExitError;  // the editor's save: all or nothing
    }
  } catch (const FileError& error) {
    ReportFailure(streams.err, error.what());
    return kExitError;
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
