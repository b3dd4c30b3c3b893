#include "eqptool/eqptool_commands.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "eqptool/eqptool.h"
#include "eqptool/import_units.h"
#include "eqptool/message_text.h"
#include "eqptool/unit_csv.h"
#include "eqptool/unit_diff.h"
#include "equipment/equipment_file.h"
#include "equipment/file_names.h"
#include "equipment/disk_file_system.h"
#include "equipment/rescue.h"
#include "equipment/safe_save.h"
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
    case FileCheck::Outcome::Usage:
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
  std::string text;
  char buffer[65536];
  std::size_t got = 0;
  std::size_t lineLength = 0;
  int line = 1;
  // Read in pieces, so that a FIFO works and an endless input is stopped early.
  while ((got = std::fread(buffer, 1, sizeof buffer, in.file)) > 0) {
    for (std::size_t i = 0; i < got; ++i) {
      lineLength = buffer[i] == '\n' ? 0 : lineLength + 1;
      if (buffer[i] == '\n') ++line;
      if (lineLength > kLongestLine) {
        ReportFailure(err, fileName + ":" + std::to_string(line) + ": line longer than 1 MiB; not read");
        return std::nullopt;
      }
    }
    if (text.size() + got > kLargestInput) {
      ReportFailure(err, fileName + ": more than 64 MiB; not read");
      return std::nullopt;
    }
    text.append(buffer, got);
  }
  if (std::ferror(in.file)) {
    ReportFailure(err, fileName + ": " + SystemReason(errno));
    return std::nullopt;
  }
  return text;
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

}  // namespace

int ExportCommand(const std::string& fileName, const std::string& outputName, std::ostream& out, std::ostream& err) {
  const std::optional<UnitTable> table = OpenEquipmentFile(fileName, err);
  if (!table) return kExitError;
  // Writing the CSV over the file it comes from would destroy the file.
  if (!outputName.empty() && SameFile(fileName, outputName)) {
    ReportFailure(err, outputName + ": is the equipment file itself; choose another output file");
    return kExitError;
  }
  const std::string csv = ExportCsv(*table);
  if (outputName.empty()) {
    out << csv;
    return kExitOk;
  }
  return WriteTextFile(outputName, csv, err) ? kExitOk : kExitError;
}

int ImportCommand(const std::string& fileName, const std::string& csvName, bool dryRun, std::ostream& out,
                  std::ostream& err) {
  std::optional<UnitTable> table = OpenEquipmentFile(fileName, err);
  if (!table) return kExitError;
  const std::optional<std::string> csv = ReadTextFile(csvName, err);
  if (!csv) return kExitError;
  ImportCheck check = CheckImport(*table, *csv, csvName);
  if (!check.problems.empty()) {
    for (const std::string& problem : check.problems) err << problem << '\n';
    err << EscapedForMessage(fileName) << " not changed: " << check.problems.size()
        << (check.problems.size() == 1 ? " problem in " : " problems in ") << EscapedForMessage(csvName) << '\n';
    return kExitDifferent;
  }
  if (dryRun) {
    for (int unit : check.changedUnits) WriteUnitDifferences(*table, check.edited, unit, out);
    out << UnitsText(check.changedUnits.size()) << " would change in " << fileName << " (dry run, nothing written)\n";
    return kExitOk;
  }
  if (!check.changedUnits.empty()) {
    // The editor's save: every unit record rebuilt and written back in place.
    DiskFileSystem files;
    try {
      WriteUnitsInPlace(files, check.edited, fileName, nullptr, RescuePlacesFromEnvironment());
    } catch (const FileError& error) {
      ReportFailure(err, error.what());
      return kExitError;
    }
  }
  out << UnitsText(check.changedUnits.size()) << " changed in " << fileName << '\n';
  return kExitOk;
}

int DiffCommand(const std::string& aName, const std::string& bName, std::ostream& out, std::ostream& err) {
  const std::optional<UnitTable> a = OpenEquipmentFile(aName, err);
  if (!a) return kExitError;
  const std::optional<UnitTable> b = OpenEquipmentFile(bName, err);
  if (!b) return kExitError;
  return WriteTableDifferences(*a, aName, *b, bName, out) ? kExitDifferent : kExitOk;
}

}  // namespace kest
