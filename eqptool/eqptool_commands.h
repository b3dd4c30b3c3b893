// The three eqptool commands, once their arguments are known to be complete.
#pragma once

#include <ostream>
#include <string>

namespace kest {

/// Writes `fileName` as CSV to `outputName`, or to `out` when `outputName` is empty.
int ExportCommand(const std::string& fileName, const std::string& outputName, std::ostream& out, std::ostream& err);
/// Checks `csvName` against `fileName` and, unless `dryRun`, writes its changes into the file.
int ImportCommand(const std::string& fileName, const std::string& csvName, bool dryRun, std::ostream& out,
                  std::ostream& err);
/// Lists the differences between the units of two files.
int DiffCommand(const std::string& aName, const std::string& bName, std::ostream& out, std::ostream& err);

}  // namespace kest
