#include "app/startup.h"

#include <memory>
#include <ostream>
#include <vector>

#include "app/help.h"
#include "equipment/equipment_file.h"
#include "equipment/file_system.h"
#include "equipment/kept_copies.h"
#include "equipment/rescue.h"
#include "equipment/safe_save.h"
#include "screen/draw_window.h"
#include "text/ascii_case.h"
#include "text/escaped_text.h"

#ifndef KESTEDIT_VERSION
#error "KESTEDIT_VERSION comes from the project version in CMake"
#endif
#ifndef KESTEDIT_LICENCE
#error "KESTEDIT_LICENCE comes from the project's licence line in CMake"
#endif

namespace kest {
namespace {

/// True when something of that name is there, even a dangling link: the check
/// then gives the precise reason instead of falling through to other names.
bool Exists(FileSystem& files, const std::string& name) {
  FileStatus status;
  return files.Status(name, false, status) == 0;
}

/// The entries of `name`'s folder whose names equal its last part: exactly, or in any letter case.
struct FolderMatches {
  bool exact = false;
  std::vector<std::string> inOtherCase;
};

/// The folder's entries for `name`. The last part is split off by the
/// platform's own rules, so a backslash separates folders on Windows only.
FolderMatches MatchesInFolder(FileSystem& files, const std::string& name) {
  const std::string wanted = LastPartOf(name);
  const std::string folder = name.substr(0, name.size() - wanted.size());
  FolderMatches matches;
  std::vector<std::string> entries;
  if (wanted.empty() || files.ListFolder(folder.empty() ? "." : folder, entries) != 0) return matches;
  for (const std::string& entry : entries) {
    if (entry == wanted) {
      matches.exact = true;
    } else if (SameIgnoringCase(entry, wanted)) {
      matches.inOtherCase.push_back(folder + entry);
    }
  }
  return matches;
}

/// True when `name`'s folder holds an entry of exactly that spelling. Where the
/// file system ignores letter case (Windows), a name can open a file without this.
bool ExactlyThere(FileSystem& files, const std::string& name) {
  return Exists(files, name) && MatchesInFolder(files, name).exact;
}

/// True when `name` opens for writing (the seam asks nothing cheaper); nothing is written.
bool OpensForWriting(FileSystem& files, const std::string& name) {
  int handle = -1;
  if (files.Open(name, OpenMode::ReadWrite, 0, handle) != 0) return false;
  IgnoreResult(files.Close(handle), "nothing was written");
  return true;
}

}  // namespace

std::string_view ProgramVersion() { return KESTEDIT_VERSION; }

std::string JoinArguments(std::span<const std::string> arguments) {
  std::string joined;
  for (const std::string& argument : arguments) {
    if (&argument != &arguments.front()) joined += ' ';
    joined += argument;
  }
  const std::size_t first = joined.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : joined.substr(first);
}

CommandLine ParseCommandLine(std::span<const std::string> arguments) {
  CommandLine line;
  std::vector<std::string> words;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    // A lone "-" is a name, as it is to other programs.
    if (optionsEnded || argument.size() < 2 || argument.front() != '-') {
      words.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "-h" || argument == "--help") {
      return {.ask = CommandLine::Ask::Help};
    } else if (argument == "-V" || argument == "--version") {
      return {.ask = CommandLine::Ask::Version};
    } else {
      return {.ask = CommandLine::Ask::UnknownOption, .option = argument};
    }
  }
  line.fileName = JoinArguments(words);
  return line;
}

NameCandidates CandidateNames(std::string_view typed) {
  std::string name(typed.empty() ? kDefaultFileName : typed);
  // A full stop anywhere, also in a folder name, counts as an extension.
  if (name.find('.') == std::string::npos) name += ".EQP";
  return {.capitals = InCapitals(name), .asTyped = name};
}

ResolvedName ResolveEquipmentFileName(FileSystem& files, std::string_view typed) {
  const NameCandidates candidates = CandidateNames(typed);
  // A name typed whole that is there is the file the user means, even beside its capitals spelling.
  if (candidates.asTyped == typed && ExactlyThere(files, candidates.asTyped)) return {.name = candidates.asTyped};
  if (ExactlyThere(files, candidates.capitals)) return {.name = candidates.capitals};
  if (ExactlyThere(files, candidates.asTyped)) return {.name = candidates.asTyped};
  // On a file system that ignores letter case this finds the file's own
  // spelling, which the program then shows and saves under.
  const std::vector<std::string> matches = MatchesInFolder(files, candidates.asTyped).inOtherCase;
  if (matches.size() == 1) return {.name = matches.front()};
  // A folder that cannot be listed: the names as they open.
  if (matches.empty() && Exists(files, candidates.asTyped) && !Exists(files, candidates.capitals)) {
    return {.name = candidates.asTyped};
  }
  if (matches.empty()) return {.name = candidates.capitals};
  std::string problem = std::to_string(matches.size()) + " files match this name in other letter case (";
  for (std::size_t i = 0; i < matches.size(); ++i) problem += (i == 0 ? "" : ", ") + matches[i];
  return {.name = candidates.asTyped, .problem = problem + "); name one exactly"};
}

StartupOutcome StartUp(std::span<const std::string> arguments, Session& session, std::ostream& out,
                       std::ostream& err) {
  const CommandLine line = ParseCommandLine(arguments);
  switch (line.ask) {
    case CommandLine::Ask::Help:
      out << HelpText();
      return {.run = false, .exitStatus = 0};
    case CommandLine::Ask::Version:
      out << "kestedit " << ProgramVersion() << '\n' << KESTEDIT_LICENCE << '\n';
      return {.run = false, .exitStatus = 0};
    case CommandLine::Ask::UnknownOption:
      // Never taken for a file name: a name that starts with "-" follows "--".
      err << "kestedit: unknown option \"" << line.option << "\" (see \"kestedit --help\")\n";
      return {.run = false, .exitStatus = 2};
    case CommandLine::Ask::Edit:
      break;
  }
  const ResolvedName resolved = ResolveEquipmentFileName(*session.files, line.fileName);
  if (!resolved.problem.empty()) {
    err << "kestedit: " << EscapedText(resolved.name + ": " + resolved.problem) << '\n';
    return {.run = false, .exitStatus = 1};
  }
  // A save cut short (a crash, a power loss) is finished first, so the file is whole before it is checked;
  // the save lock stays held until it is read behind the title, so that no save of ours is read half done.
  auto held = std::make_shared<FileHandle>(*session.files);
  const SaveRecovery recovery =
      FinishInterruptedSave(*session.files, resolved.name, session.rescuePlaces, RecoveryMode::Repair, held.get());
  if (!recovery.usable) {
    err << "kestedit: " << EscapedText(recovery.note) << '\n';
    return {.run = false, .exitStatus = 1};
  }
  if (!recovery.note.empty()) session.closingMessages.push_back("kestedit: " + EscapedText(recovery.note));
  const FileCheck check = CheckEquipmentFile(*session.files, resolved.name);
  switch (check.outcome) {
    case FileCheck::Outcome::NotAnEquipmentFile:
      // Why, on stderr, then the usage lines unchanged on stdout.
      err << "kestedit: " << EscapedText(check.message) << '\n';
      out << kUsageLines;
      return {.run = false, .exitStatus = 1};
    case FileCheck::Outcome::Refused:
      err << "kestedit: " << EscapedText(check.message) << '\n';
      return {.run = false, .exitStatus = 1};
    case FileCheck::Outcome::Ok:
      break;
  }
  session.EquipmentFileName = resolved.name;
  session.fileReadOnly = !OpensForWriting(*session.files, session.EquipmentFileName);
  session.toRead = CheckedFile{.recordCount = check.recordCount, .held = std::move(held)};
  return {.run = true, .exitStatus = 0};
}

FileResult ReadCheckedFile(Session& session) {
  if (!session.toRead) return {};
  // The lock is let go once the bytes are in, whether or not they all came.
  const CheckedFile checked = std::move(*session.toRead);
  session.toRead.reset();
  FileResult read = ReadLoadedFile(*session.files, session.EquipmentFileName, checked.recordCount, session.loaded);
  session.restOfStartUp = read.Ok();
  return read;
}

void FinishStartUp(Session& session) {
  if (!session.restOfStartUp) return;
  session.restOfStartUp = false;
  session.units = LoadedUnits(session.loaded, static_cast<int>(session.loaded.records.size() / kRecordSize) + 1);
  KeptWork found = KeptWorkOf(*session.files, session.EquipmentFileName, session.units, session.loaded,
                              session.rescuePlaces);
  for (KeptCopy& copy : found.copies) session.foundCopies.push_back({.copy = std::move(copy)});
  session.runningEditors = std::move(found.runningEditors);
}

void DrawTitleScreen(TextScreen& screen) {
  screen.Clear();
  DrawWindow(screen, window_specs::TitleBackground);
  DrawWindow(screen, window_specs::TitleWindow);
  // Both lines in the colours the window leaves set: yellow on its red.
  screen.SetCursor(24, 26);
  screen.Print("KESTRAN EQUIPMENT EDITOR");
  screen.SetCursor(27, 23);
  screen.Print("Version " + std::string(ProgramVersion()));
}

}  // namespace kest
