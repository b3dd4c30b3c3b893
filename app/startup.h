// Start-up: which file to edit, whether it is one, loading it, and the title
// screen. Every check that can refuse a file happens before the terminal is
// taken over, so its message lands in the user's shell; the file is read
// behind the title, and a read that fails there is said once the shell has the terminal back.
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "app/session.h"
#include "console/text_screen.h"
#include "equipment/file_system.h"
#include "equipment/results.h"

namespace kest {

/// The file edited when no name is given.
inline constexpr std::string_view kDefaultFileName = "VEDODOZI.EQP";

/// The four lines printed when a file is not an equipment file.
inline constexpr std::string_view kUsageLines =
    "\nUsage: kestedit <equipmentfile.eqp>\nExample: kestedit vedodozi.eqp\n\n";

/// The version this program was built as, e.g. "0.1.0".
[[nodiscard]] std::string_view ProgramVersion();

/// The arguments after the program name as one name: joined with single blanks, leading blanks skipped.
[[nodiscard]] std::string JoinArguments(std::span<const std::string> arguments);

/// What the command line asks for.
struct CommandLine {
  enum class Ask { Edit, Help, Version, UnknownOption };
  Ask ask = Ask::Edit;
  std::string fileName;  ///< Edit: the words that are no options, as JoinArguments joins them
  std::string option;    ///< UnknownOption: the option as written
};

/// Takes the arguments after the program name apart: -h/--help and -V/--version anywhere (the first
/// option decides), "--" ends the options, any other word starting with "-" is an unknown option.
[[nodiscard]] CommandLine ParseCommandLine(std::span<const std::string> arguments);

/// The two spellings of a typed name that are tried first.
struct NameCandidates {
  std::string capitals;  ///< letters a to z in capitals
  std::string asTyped;   ///< the letters as the user typed them
};

/// The candidates for `typed`: the default name when it is empty, ".EQP" appended when it has no full stop.
[[nodiscard]] NameCandidates CandidateNames(std::string_view typed);

/// The name a typed name resolves to.
struct ResolvedName {
  std::string name;     ///< the file to open (the capitals spelling when nothing exists)
  std::string problem;  ///< set when several files match in other letter case
};

/// The typed name if it has its own extension and its folder holds that exact name, else
/// capitals if its folder holds that exact name, else as typed, else a single
/// match in other letter case in its folder (on Windows, whose file systems
/// ignore case, the file's own spelling), else whichever of the two opens.
[[nodiscard]] ResolvedName ResolveEquipmentFileName(FileSystem& files, std::string_view typed);

/// What main does once start-up is over.
struct StartupOutcome {
  bool run = false;    ///< true: the file is loaded into the session; take over the terminal
  int exitStatus = 0;  ///< when not running: the status to end with
};

/// Reads the arguments, resolves and checks the file, leaving its read (ReadCheckedFile, under the save
/// lock held since the check) and the rest of the start (FinishStartUp) for behind the title; usage
/// lines and -h/--help/-V/--version go to `out`, the reason for any refusal to `err`; an unknown option
/// is one line on `err` and status 2.
[[nodiscard]] StartupOutcome StartUp(std::span<const std::string> arguments, Session& session, std::ostream& out,
                       std::ostream& err);

/// Reads the file StartUp checked into `session.loaded` and lets its save lock go; on success the rest
/// of the start is left for FinishStartUp, on failure nothing is ("FILE: what failed"). Does nothing
/// when nothing is left to read.
[[nodiscard]] FileResult ReadCheckedFile(Session& session);

/// What start-up leaves for while the title is up, since nothing of it can refuse the file: the units
/// split from the bytes read, the kept copies of earlier runs and the other running editors found.
/// Does nothing unless `session.restOfStartUp`, and clears it.
void FinishStartUp(Session& session);

/// Switches to 80 x 50 and draws the title screen over the shade pattern.
void DrawTitleScreen(TextScreen& screen);

}  // namespace kest
