#include "eqptool/eqptool_commands.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>

#include "eqptool/eqptool.h"
#include "eqptool/import_units.h"
#include "eqptool/message_text.h"
#include "eqptool/unit_csv.h"
#include "eqptool/unit_diff.h"
#include "eqptool/unit_json.h"
#include "eqptool/unit_select.h"
#include "equipment/equipment_file.h"
#include "equipment/file_names.h"
#include "equipment/disk_file_system.h"
#include "equipment/rescue.h"
#include "equipment/safe_save.h"
#include "equipment/unit_merge.h"
#include "equipment/unit_tables.h"

namespace kest {
namespace {

/// Closes a stdio file when it goes out of scope.
struct StdioFile {
  std::FILE* file;
  explicit StdioFile(std::FILE* opened) : file(opened) {}
  StdioFile(const StdioFile&) = delete;
  StdioFile& operator=(const StdioFile&) = delete;
  ~StdioFile() {
    if (file) std::fclose(file);
  }
};

void ReportFailure(std::ostream& err, const std::string& message) {
  err << "eqptool: " << EscapedForMessage(message) << '\n';
}

/// Checks and loads an equipment file the way the editor does at start-up; reports why not.
std::optional<UnitTable> OpenEquipmentFile(const std::string& fileName, std::ostream& err) {
  // A save cut short (of the editor or of an import) is finished before the file is read.
  DiskFileSystem files;
  const SaveRecovery recovery = FinishInterruptedSave(files, fileName, RescuePlacesFromEnvironment());
  if (!recovery.note.empty()) ReportFailure(err, recovery.note);
  if (!recovery.usable) return std::nullopt;
  const FileCheck check = CheckEquipmentFile(fileName);
  switch (check.outcome) {
    case FileCheck::Outcome::Ok:
      break;
    case FileCheck::Outcome::NotAnEquipmentFile:
      // The editor answers with its usage lines; here the reason is worth naming.
      ReportFailure(err, fileName + ": " +
                             (::access(fileName.c_str(), F_OK) != 0
                                  ? SystemReason(errno)
                                  : "not an equipment file: it does not start with the \"RESERVED\" record"));
      return std::nullopt;
    case FileCheck::Outcome::Refused:
      ReportFailure(err, check.message);
      return std::nullopt;
  }
  UnitTable table = CreateUnitTable(check.recordCount);
  try {
    LoadUnits(table, fileName);
  } catch (const FileError& error) {
    ReportFailure(err, error.what());
    return std::nullopt;
  }
  return table;
}

/// Larger inputs are refused: an import never grows without bound (a CSV of the
/// largest file is about 4 MiB, and one line of it about 200 bytes).
constexpr std::size_t kLargestInput = std::size_t{64} << 20;
constexpr std::size_t kLongestLine = std::size_t{1} << 20;

/// Collects an input piece by piece and stops it at the limits above.
struct LimitedInput {
  std::string name;
  std::string text;
  std::size_t lineLength = 0;
  int line = 1;

  /// Takes `got` more bytes; false after reporting an input that is too large.
  bool Take(const char* buffer, std::size_t got, std::ostream& err) {
    for (std::size_t i = 0; i < got; ++i) {
      lineLength = buffer[i] == '\n' ? 0 : lineLength + 1;
      if (buffer[i] == '\n') ++line;
      if (lineLength > kLongestLine) {
        ReportFailure(err, name + ":" + std::to_string(line) + ": line longer than 1 MiB; not read");
        return false;
      }
    }
    if (text.size() + got > kLargestInput) {
      ReportFailure(err, name + ": more than 64 MiB; not read");
      return false;
    }
    text.append(buffer, got);
    return true;
  }
};

/// True for a folder; said in the same words everywhere (Windows would say "Permission denied").
bool ReportFolder(const std::string& fileName, std::ostream& err) {
  std::error_code error;
  if (!std::filesystem::is_directory(PathOf(fileName), error)) return false;
  ReportFailure(err, fileName + ": Is a directory");
  return true;
}

std::optional<std::string> ReadTextFile(const std::string& fileName, std::ostream& err) {
  if (ReportFolder(fileName, err)) return std::nullopt;
  StdioFile in(std::fopen(fileName.c_str(), "rb"));
  if (!in.file) {
    ReportFailure(err, fileName + ": " + SystemReason(errno));
    return std::nullopt;
  }
  LimitedInput input{.name = fileName};
  char buffer[65536];
  std::size_t got = 0;
  // Read in pieces, so that a FIFO works and an endless input is stopped early.
  while ((got = std::fread(buffer, 1, sizeof buffer, in.file)) > 0) {
    if (!input.Take(buffer, got, err)) return std::nullopt;
  }
  if (std::ferror(in.file)) {
    ReportFailure(err, fileName + ": " + SystemReason(errno));
    return std::nullopt;
  }
  return std::move(input.text);
}

/// The whole of a file already checked to be an equipment file (so of at most 32,767 records).
std::optional<std::string> ReadWholeFile(const std::string& fileName, std::ostream& err) {
  StdioFile in(std::fopen(fileName.c_str(), "rb"));
  std::string bytes;
  char buffer[65536];
  std::size_t got = 0;
  while (in.file && (got = std::fread(buffer, 1, sizeof buffer, in.file)) > 0) bytes.append(buffer, got);
  if (!in.file || std::ferror(in.file)) {
    ReportFailure(err, fileName + ": " + SystemReason(errno));
    return std::nullopt;
  }
  return bytes;
}

/// Writes the CSV whole or not at all: a new file beside it renamed over the old
/// one, so a full disk leaves the old CSV as it was. Devices and FIFOs are written to.
bool WriteTextFile(const std::string& fileName, const std::string& text, std::ostream& err) {
  std::error_code ignored;
  // Through a symlink the file it points at is replaced, and the link stays.
  const std::filesystem::path target = std::filesystem::is_symlink(PathOf(fileName), ignored)
                                           ? std::filesystem::weakly_canonical(PathOf(fileName), ignored)
                                           : PathOf(fileName);
  const std::filesystem::file_status status = std::filesystem::status(target, ignored);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    StdioFile out(std::fopen(fileName.c_str(), "wb"));
    bool written = out.file && std::fwrite(text.data(), 1, text.size(), out.file) == text.size();
    if (out.file) {
      written = std::fclose(out.file) == 0 && written;
      out.file = nullptr;
    }
    if (!written) ReportFailure(err, fileName + ": " + SystemReason(errno));
    return written;
  }
  DiskFileSystem files;
  try {
    ReplaceFileWhole(files, NameOf(target), text);
  } catch (const FileError& error) {
    ReportFailure(err, error.what());
    return false;
  }
  return true;
}

/// True when both names lead to the same file on disk.
bool SameFile(const std::string& a, const std::string& b) {
  // std::filesystem tells on Windows too, where stat has no inode numbers.
  std::error_code error;
  return std::filesystem::equivalent(PathOf(a), PathOf(b), error) && !error;
}

std::string UnitsText(std::size_t count) { return std::to_string(count) + (count == 1 ? " unit" : " units"); }

/// The text of `inputName`, or of standard input for "-".
std::optional<std::string> ReadInput(const std::string& inputName, Streams streams) {
  if (inputName != "-") return ReadTextFile(inputName, streams.err);
  LimitedInput input{.name = "standard input"};
  char buffer[65536];
  while (streams.in.read(buffer, sizeof buffer) || streams.in.gcount() > 0) {
    if (!input.Take(buffer, static_cast<std::size_t>(streams.in.gcount()), streams.err)) return std::nullopt;
  }
  if (streams.in.bad()) {
    ReportFailure(streams.err, "standard input: cannot be read");
    return std::nullopt;
  }
  return std::move(input.text);
}

InputFormat FormatOf(const std::string& format) {
  if (format == "csv") return InputFormat::Csv;
  if (format == "json") return InputFormat::Json;
  if (format == "jsonl") return InputFormat::Jsonl;
  return InputFormat::Detect;
}

/// Reports an import's problems, or lists or writes its changes, as import and set both do.
int FinishImport(ImportCheck& check, const UnitTable& table, const std::string& fileName, std::string_view source,
                 const CommandOptions& options, Streams streams) {
  if (!check.problems.empty()) {
    for (const std::string& problem : check.problems) streams.err << problem << '\n';
    streams.err << EscapedForMessage(fileName) << " not changed: " << check.problems.size()
                << (check.problems.size() == 1 ? " problem in " : " problems in ") << EscapedForMessage(source)
                << '\n';
    return kExitDifferent;
  }
  if (options.dryRun) {
    for (int unit : check.changedUnits) {
      WriteUnitDifferences(table, check.edited, unit, streams.out, ColumnsOf(options.shown));
    }
    streams.out << UnitsText(check.changedUnits.size()) << " would change in " << EscapedForMessage(fileName)
                << " (dry run, nothing written)\n";
    return kExitOk;
  }
  if (!check.changedUnits.empty()) {
    // The editor's save: every unit record rebuilt and written back in place.
    DiskFileSystem files;
    try {
      WriteUnitsInPlace(files, check.edited, fileName, nullptr, RescuePlacesFromEnvironment());
    } catch (const FileError& error) {
      ReportFailure(streams.err, error.what());
      return kExitError;
    }
  }
  streams.out << UnitsText(check.changedUnits.size()) << " changed in " << EscapedForMessage(fileName) << '\n';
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

int ExportCommand(const std::string& fileName, const CommandOptions& options, Streams streams) {
  const std::optional<UnitTable> table = OpenEquipmentFile(fileName, streams.err);
  if (!table) return kExitError;
  const bool toStandardOutput = options.output.empty() || options.output == "-";
  // Writing the export over the file it comes from would destroy the file.
  if (!toStandardOutput && SameFile(fileName, options.output)) {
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
  return WriteTextFile(options.output, text, streams.err) ? kExitOk : kExitError;
}

int ImportCommand(const std::string& fileName, const std::string& inputName, const CommandOptions& options,
                  Streams streams) {
  const std::optional<UnitTable> table = OpenEquipmentFile(fileName, streams.err);
  if (!table) return kExitError;
  const std::optional<std::string> text = ReadInput(inputName, streams);
  if (!text) return kExitError;
  const std::string source = inputName == "-" ? "standard input" : inputName;
  ImportCheck check = CheckImport(*table, *text, source, FormatOf(options.format), options.shown);
  return FinishImport(check, *table, fileName, source, options, streams);
}

int DiffCommand(const std::string& aName, const std::string& bName, const CommandOptions& options, Streams streams) {
  const std::optional<UnitTable> a = OpenEquipmentFile(aName, streams.err);
  if (!a) return kExitError;
  const std::optional<UnitTable> b = OpenEquipmentFile(bName, streams.err);
  if (!b) return kExitError;
  return WriteTableDifferences(*a, aName, *b, bName, streams.out, ColumnsOf(options.shown)) ? kExitDifferent
                                                                                           : kExitOk;
}

int ShowCommand(const std::string& fileName, const std::vector<std::string>& units, Streams streams) {
  const std::optional<UnitTable> table = OpenEquipmentFile(fileName, streams.err);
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

int SetCommand(const std::string& fileName, const std::string& unitArgument,
               const std::vector<std::string>& assignments, const CommandOptions& options, Streams streams) {
  const std::optional<UnitTable> table = OpenEquipmentFile(fileName, streams.err);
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
      streams.err << "eqptool: set: \"" << assignment << "\" is not FIELD=VALUE (see \"eqptool set --help\")\n";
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
  return FinishImport(check, *table, fileName, "the command line", options, streams);
}

int MergeCommand(const std::string& baseName, const std::string& oursName, const std::string& theirsName,
                 const CommandOptions& options, Streams streams) {
  const std::optional<UnitTable> base = OpenEquipmentFile(baseName, streams.err);
  if (!base) return kExitError;
  const std::optional<UnitTable> ours = OpenEquipmentFile(oursName, streams.err);
  if (!ours) return kExitError;
  const std::optional<UnitTable> theirs = OpenEquipmentFile(theirsName, streams.err);
  if (!theirs) return kExitError;
  if (base->UnitCount != ours->UnitCount || base->UnitCount != theirs->UnitCount) {
    ReportFailure(streams.err, "cannot merge: the unit counts differ: " + std::to_string(base->UnitCount) + " in " +
                                   baseName + ", " + std::to_string(ours->UnitCount) + " in " + oursName + ", " +
                                   std::to_string(theirs->UnitCount) + " in " + theirsName + "; nothing written");
    return kExitError;
  }
  MergeResult merge = MergeUnits(*base, *ours, *theirs);
  if (!merge.merged) {
    ReportFailure(streams.err, "cannot merge: " + merge.problem + "; nothing written");
    return kExitError;
  }
  const bool toOurs = options.output.empty() || SameFile(options.output, oursName);
  DiskFileSystem files;
  try {
    if (!toOurs) {
      // OURS's bytes with the merged records: the count word, record 0 and the trailing bytes are OURS's.
      std::optional<std::string> bytes = ReadWholeFile(oursName, streams.err);
      if (!bytes) return kExitError;
      for (int unit = 1; unit <= merge.table.UnitCount; ++unit) {
        const RawRecord record = BuildRecord(merge.table, unit);
        bytes->replace(static_cast<std::size_t>(RecordOffset(unit)), record.size(), record.data(), record.size());
      }
      ReplaceFileWhole(files, options.output, *bytes);
    } else if (merge.takenFromTheirs > 0) {
      // The editor's save: all or nothing.
      WriteUnitsInPlace(files, merge.table, oursName, nullptr, RescuePlacesFromEnvironment());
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
                << '"' << NameToCsv(ours->UnitNames[static_cast<std::size_t>(conflict.unit)]) << "\", "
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
