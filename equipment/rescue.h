// Rescue copies: the units held in memory, written to a new file when the
// program has to end with unsaved changes, without touching the file itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "equipment/equipment_file.h"
#include "equipment/file_system.h"
#include "equipment/unit_tables.h"

namespace kest {

/// Where rescue copies may go besides the file's own folder, from the environment.
struct RescuePlaces {
  std::string stateHome;  ///< $XDG_STATE_HOME, or empty
  std::string home;       ///< $HOME, or empty
  std::string temporary;  ///< $TMPDIR, or /tmp
};

/// Where rescue and rollback copies may go, from $XDG_STATE_HOME, $HOME and $TMPDIR
/// (on Windows %LOCALAPPDATA%, %USERPROFILE% and %TEMP%; rescue_places_*.cpp).
RescuePlaces RescuePlacesFromEnvironment();

/// The folder for copies that cannot go beside the file: $XDG_STATE_HOME/kestedit,
/// else ~/.local/state/kestedit; empty when neither is known.
std::string StateFolder(const RescuePlaces& places);

/// The file's whole path as one file name: "/games/UNITS.EQP" gives "%games%UNITS.EQP".
std::string PathAsFileName(const std::string& fileName);

/// Makes `folder` and its parents, private to the user; existing ones are fine.
void MakeFolders(FileSystem& files, const std::string& folder);

/// Every name a rescue copy of `fileName` may have, in the order they are tried:
/// `FILE.unsaved`, `FILE.unsaved.1`, ... beside it, then in the state folder,
/// then in the temporary folder under a name that spells out the file's whole path.
std::vector<std::string> RescueNames(const std::string& fileName, const RescuePlaces& places);

/// How a rescue went.
struct RescueResult {
  bool written = false;
  std::string path;                 ///< the copy, when written
  std::string problem;              ///< why no copy could be written
  std::int64_t trailingLeftOut = 0; ///< bytes after the last record that the copy lacks
};

/// Writes a new rescue copy of the units in `table`: the count word and record 0
/// as loaded, the records as held, and the bytes after the last record streamed
/// from the file only while it is still the one loaded. Never overwrites or follows
/// a link, never wider permissions than the file's; a failed copy is removed.
RescueResult WriteRescue(FileSystem& files, const UnitTable& table, const LoadedFile& loaded,
                         const std::string& fileName, const RescuePlaces& places);

/// The rescue copies of `fileName` that exist now.
std::vector<std::string> ExistingRescues(FileSystem& files, const std::string& fileName, const RescuePlaces& places);

/// What a crash handler needs to write a rescue copy with async-signal-safe calls
/// only. Built before the run; the pointers must outlive it.
struct CrashRescue {
  FileSystem* files = nullptr;
  const UnitTable* table = nullptr;
  const LoadedFile* loaded = nullptr;
  const bool* modifiedFlag = nullptr;
  std::vector<std::string> names;  ///< tried in order
  std::vector<std::string> notes;  ///< the note for each name, ending in a newline
};

/// Prepares a CrashRescue for the session's tables.
CrashRescue PrepareCrashRescue(FileSystem& files, const UnitTable& table, const LoadedFile& loaded,
                               const bool& modifiedFlag, const std::string& fileName, const RescuePlaces& places);

/// Writes the rescue copy from a crash handler when there are unsaved changes,
/// without allocating: count word, record 0 and records, no trailing bytes.
/// Returns the note naming the copy, or nullptr.
const char* WriteRescueAfterCrash(const CrashRescue& rescue);

}  // namespace kest
