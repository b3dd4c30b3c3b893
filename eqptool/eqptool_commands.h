// The eqptool commands, once their arguments are known to be complete.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "eqptool/import_units.h"
#include "eqptool/text_formats.h"
#include "eqptool/unit_diff.h"
#include "equipment/equipment_file.h"
#include "equipment/file_system.h"
#include "equipment/record_reading.h"
#include "equipment/safe_save.h"
#include "equipment/unit_tables.h"

namespace kest {

/// Where a command reads and writes besides its files (which it reaches through a FileSystem).
struct Streams {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

/// The options a command line gave; each command looks only at its own.
struct CommandOptions {
  std::string output;   ///< -o: a file name; empty or "-" for standard output
  bool dryRun = false;  ///< --dry-run
  bool shown = false;   ///< --shown: values as the editor shows them
  const TextFormat* format = nullptr;  ///< --format; nullptr for the default
  std::string units;    ///< --units: a list like 10-20,35; empty for all
  bool unitsGiven = false;
  std::string name;     ///< --name: only units whose name contains it
  bool nameGiven = false;
  std::vector<std::string> where;  ///< --where: expressions, each of which a unit must hold
  std::string columns;             ///< --columns: the fields to write, as "Type,Cost"
  bool columnsGiven = false;
  std::string sort;                ///< --sort: the fields to sort by, as "Cost,-Movement"
  bool all = false;                ///< --all: every unit
  bool raw = false;                ///< --raw: stored values
  bool conflicts = false;          ///< --conflicts: list a merge's conflicts, write nothing
  bool ignoreUnknown = false;      ///< --ignore-unknown: skip columns the file has nothing for
  std::string remove;              ///< --remove: a kept copy's number or path
  bool removeGiven = false;
  bool removeAll = false;          ///< kept --all: remove every copy listed
  bool orphans = false;            ///< --orphans: the copies of files that are gone
  bool force = false;              ///< --force: write though another editor has the file open
  bool clamp = false;              ///< --clamp: a result of set's arithmetic out of range stops at its end
  std::string fields;              ///< copy --fields: the fields to copy, as Cost,"Soft Attack"
  bool fieldsGiven = false;
  bool withName = false;           ///< copy --with-name: the name too
};

/// Checks and loads an equipment file the way the editor does at start-up; reports why not.
/// A command that writes (`mode` Repair) finishes a save cut short first; one that only
/// reads sees the file as it will be put back, and leaves the file alone. `loaded` takes
/// what was read, which a later save must still find.
[[nodiscard]] std::optional<UnitTable> OpenEquipmentFile(FileSystem& files, const std::string& fileName, std::ostream& err,
                                           RecoveryMode mode, LoadedFile* loaded = nullptr);

/// True when every argument is a unit's number, which needs only that unit's record to be found.
[[nodiscard]] bool AllUnitNumbers(std::span<const std::string> arguments);

/// Reads only the units `arguments` give by number (OpenEquipmentFile's checks, its `mode`), into a table
/// of those units alone in file order, `read` saying which they are; nullopt after saying why not, a
/// number past the file's units as FindUnitArgument says it.
[[nodiscard]] std::optional<UnitTable> ReadNumberedUnits(FileSystem& files, const std::string& fileName,
                                                         std::span<const std::string> arguments, RecoveryMode mode,
                                                         SomeUnits& read, std::ostream& err);

/// Where the unit `argument` gives by number is in the table ReadNumberedUnits made of `read`.
[[nodiscard]] int SlotOf(const SomeUnits& read, const std::string& argument);

/// The unit a UNIT argument names (an index, or a name as show takes it), or nullopt after saying why not.
[[nodiscard]] std::optional<int> FindUnitArgument(const UnitTable& table, const std::string& argument, std::ostream& err);

/// Reports an import's problems, or lists or writes its changes into `fileName`, as import, set and
/// copy do: refused while another editor has the file open, unless --force. `listed` lists what it
/// changes in both terms (as set does), each of `notes` on its value's line. With `some`, `table` holds
/// only the units ReadNumberedUnits read (and `loaded` is not looked at): they are listed by their
/// numbers and written into the file as `some` found it.
[[nodiscard]] int FinishImport(FileSystem& files, ImportCheck& check, const UnitTable& table, const LoadedFile& loaded,
                 const std::string& fileName, std::string_view source, const CommandOptions& options,
                 Streams streams, bool listed = false, std::span<const ValueNote> notes = {},
                 const SomeUnits* some = nullptr);

/// Writes `fileName` in its format to the output file, or to standard output.
[[nodiscard]] int ExportCommand(FileSystem& files, const std::string& fileName, const CommandOptions& options, Streams streams);
/// Checks `inputName` ("-": standard input) against `fileName` and, unless a dry run, writes its changes.
[[nodiscard]] int ImportCommand(FileSystem& files, const std::string& fileName, const std::string& inputName,
                  const CommandOptions& options, Streams streams);
/// Lists the differences between the units of two files.
[[nodiscard]] int DiffCommand(FileSystem& files, const std::string& aName, const std::string& bName, const CommandOptions& options,
                Streams streams);
/// Prints the named units as the editor's form shows them, or stored with --raw; --all prints every
/// unit so, each line led by its unit.
[[nodiscard]] int ShowCommand(FileSystem& files, const std::string& fileName, const std::vector<std::string>& units,
                const CommandOptions& options, Streams streams);
/// Prints the selected units as a table for people (or in --format), with the columns asked for.
[[nodiscard]] int ListCommand(FileSystem& files, const std::string& fileName, const CommandOptions& options, Streams streams);
/// Changes fields of one unit (`unit`), or of the units `options` select, from FIELD=VALUE
/// assignments (FIELD+=N, FIELD-=N for a change by N, FIELD*=X, FIELD/=X by a factor), checked as
/// import checks them; lists the changes.
[[nodiscard]] int SetCommand(FileSystem& files, const std::string& fileName, const std::optional<std::string>& unit,
               const std::vector<std::string>& assignments, const CommandOptions& options, Streams streams);

/// Merges BASE to THEIRS into OURS field by field and writes the result into OURS, or into
/// `options.output` when given; conflicts keep OURS's value and are listed on standard error.
/// With `options.conflicts` it writes nothing and lists the conflicts on standard output.
[[nodiscard]] int MergeCommand(FileSystem& files, const std::string& baseName, const std::string& oursName,
                 const std::string& theirsName, const CommandOptions& options, Streams streams);

}  // namespace kest
