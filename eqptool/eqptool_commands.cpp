#include "eqptool/eqptool_commands.h"

#include <optional>
#include <set>

#include "eqptool/eqptool.h"
#include "eqptool/import_units.h"
#include "eqptool/message_text.h"
#include "eqptool/text_files.h"
#include "eqptool/unit_csv.h"
#include "eqptool/unit_diff.h"
#include "eqptool/unit_json.h"
#include "eqptool/unit_select.h"
#include "equipment/equipment_file.h"
#include "equipment/rescue.h"
#include "equipment/safe_save.h"
#include "equipment/unit_merge.h"
#include "equipment/unit_tables.h"

namespace kest {
namespace {

/// Checks and loads an equipment file the way the editor does at start-up; reports why not.
/// A command that writes (`mode` Repair) finishes a save cut short first; one that only
/// reads sees the file as it will be put back, and leaves the file alone. `loaded` takes
/// what was read, which a later save must still find.
std::optional<UnitTable> OpenEquipmentFile(FileSystem& files, const std::string& fileName, std::ostream& err,
                                           RecoveryMode mode, LoadedFile* loaded = nullptr) {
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

std::string UnitsText(std::size_t count) { return std::to_string(count) + (count == 1 ? " unit" : " units"); }

InputFormat FormatOf(const std::string& format) {
  if (format == "csv") return InputFormat::Csv;
  if (format == "json") return InputFormat::Json;
  if (format == "jsonl") return InputFormat::Jsonl;
  return InputFormat::Detect;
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

/// Reports an import's problems, or lists or writes its changes, as import and set both do.
int FinishImport(FileSystem& files, ImportCheck& check, const UnitTable& table, const LoadedFile& loaded,
                 const std::string& fileName, std::string_view source, const CommandOptions& options,
                 Streams streams) {
  if (!check.problems.empty()) {
    for (const std::string& problem : check.problems) streams.err << problem << '\n';
    streams.err << EscapedText(fileName) << " not changed: " << check.problems.size()
                << (check.problems.size() == 1 ? " problem in " : " problems in ") << EscapedText(source)
                << '\n';
    return kExitDifferent;
  }
  if (options.dryRun) {
    for (int unit : check.changedUnits) {
      WriteUnitDifferences(table, check.edited, unit, streams.out, ColumnsOf(options.shown));
    }
    streams.out << UnitsText(check.changedUnits.size()) << " would change in " << EscapedText(fileName)
                << " (dry run, nothing written)\n";
    return kExitOk;
  }
  // The editor's save: every unit record rebuilt and written back in place.
  if (!check.changedUnits.empty() && !SaveOnto(files, check.edited, fileName, loaded, streams.err)) return kExitError;
  streams.out << UnitsText(check.changedUnits.size()) << " changed in " << EscapedText(fileName) << '\n';
  return kExitOk;
}

/// The three values of a conflict as the editor shows them, where that differs from the
/// stored numbers (Cost, coded fields); empty otherwise.
std::string ShownConflict(const MergeConflict& conflict) {
  for (const RecordField& field : kRecordFields) {
    if (field.name != conflict.field) continue;
    const ShownField* shown = ShownFieldOf(field.slot);
    if (!shown || shown->kind == ShownKind::ReleaseDate || (shown->kind == ShownKind::Number && shown->scale == 1)) {
      return {};
    }
    const auto text = [&](const std::string& value) {
      UnitStats stats;
      WriteSlot(stats, field.slot, std::stoi(value));
      return std::string(TrimBlanks(ShownText(*shown, stats)));
    };
    return " (shown " + text(conflict.base) + ", " + text(conflict.ours) + ", " + text(conflict.theirs) + ")";
  }
  return {};
}

/// The tables' units for a UNIT argument, or nullopt after saying why not.
std::optional<int> FindUnitArgument(const UnitTable& table, const std::string& argument, std::ostream& err) {
  const UnitLookup lookup = FindUnit(table, argument);
  if (!lookup.problem.empty()) {
    ReportFailure(err, lookup.problem);
    return std::nullopt;
  }
  return lookup.unit;
}

}  // namespace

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
  const std::string text = options.format == "json" || options.format == "jsonl"
                               ? ExportJson(*table, columns, selection.units, options.format == "jsonl")
                               : ExportCsv(*table, columns, selection.units);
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
  ImportCheck check = CheckImport(*table, *text, source, FormatOf(options.format), options.shown);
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
                Streams streams) {
  const std::optional<UnitTable> table = OpenEquipmentFile(files, fileName, streams.err, RecoveryMode::ReadOnly);
  if (!table) return kExitError;
  std::vector<int> found;
  for (const std::string& argument : units) {
    const std::optional<int> unit = FindUnitArgument(*table, argument, streams.err);
    if (!unit) return kExitError;
    found.push_back(*unit);
  }
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (i > 0) streams.out << '\n';
    WriteShownUnit(*table, found[i], streams.out);
  }
  return kExitOk;
}

int SetCommand(FileSystem& files, const std::string& fileName, const std::string& unitArgument,
               const std::vector<std::string>& assignments, const CommandOptions& options, Streams streams) {
  LoadedFile loaded;
  const std::optional<UnitTable> table =
      OpenEquipmentFile(files, fileName, streams.err, RecoveryMode::Repair, &loaded);
  if (!table) return kExitError;
  const std::optional<int> unit = FindUnitArgument(*table, unitArgument, streams.err);
  if (!unit) return kExitError;
  const std::span<const UnitColumn> columns = ColumnsOf(options.shown);
  const std::string where = "unit " + std::to_string(*unit);
  InputRows input;
  InputRow row{.where = where, .cells = {{.column = FindUnitColumn(columns, "index"), .text = std::to_string(*unit)}}};
  std::set<const UnitColumn*> seen;
  for (const std::string& assignment : assignments) {
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos) {
      streams.err << "eqptool: set: \"" << EscapedText(assignment)
                  << "\" is not FIELD=VALUE (see \"eqptool set --help\")\n";
      return kExitError;
    }
    const std::string field = assignment.substr(0, equals);
    const UnitColumn* column = FindUnitColumn(columns, field);
    if (!column || column->kind == ColumnKind::Index) {
      input.problems.push_back(where + ": column " + field + ": " +
                               (column ? "the index names the unit; it cannot be set"
                                       : UnknownColumnProblem(columns, field)));
    } else if (!seen.insert(column).second) {
      input.problems.push_back(where + ": column " + field + ": appears more than once");
    } else {
      row.cells.push_back({.column = column, .text = assignment.substr(equals + 1)});
    }
  }
  input.rows.push_back(std::move(row));
  ImportCheck check = CheckRows(*table, input);
  return FinishImport(files, check, *table, loaded, fileName, "the command line", options, streams);
}

int MergeCommand(FileSystem& files, const std::string& baseName, const std::string& oursName,
                 const std::string& theirsName, const CommandOptions& options, Streams streams) {
  const bool toOurs = options.output.empty() || SameFile(files, options.output, oursName);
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
    // Names come as 20-byte fields; shown like export shows them.
    const auto text = [&](const std::string& value) {
      return conflict.field == "name" ? '"' + NameToCsv(value) + '"' : value;
    };
    streams.err << "eqptool: conflict in unit " << conflict.unit << ' '
                << '"' << NameToCsv(UnitAt(*ours, conflict.unit).Name) << "\", "
                << conflict.field << ": base " << text(conflict.base) << ", ours " << text(conflict.ours)
                << ", theirs " << text(conflict.theirs) << ShownConflict(conflict) << "; ours kept\n";
  }
  if (merge.conflicts.empty()) return kExitOk;
  // No file names: as a merge driver, all three are git's temporary files.
  streams.err << "eqptool: " << merge.conflicts.size() << (merge.conflicts.size() == 1 ? " conflict" : " conflicts")
              << ", ours kept; " << merge.takenFromTheirs
              << (merge.takenFromTheirs == 1 ? " change" : " changes") << " taken from theirs\n";
  return kExitDifferent;
}

}  // namespace kest
