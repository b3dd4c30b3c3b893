/*
 * Lists the journals and rescue copies left from work on equipment files, removes the chosen ones,
 * and tells a writing command whether a running editor stands in its way. With or without a file
 * name, KeptCommand ends up with a vector of ListedCopy, which ListOrRemove either prints or
 * narrows to the copies to remove. A copy's number is its place in that vector plus one. The
 * vector is built anew on each run, so a number given for removal counts in the list as it stands
 * then.
 */
#include "eqptool/kept_command.h"

#include <cerrno>
#include <vector>

#include "eqptool/eqptool.h"
#include "eqptool/local_time.h"
#include "eqptool/message_text.h"
#include "equipment/kept_copies.h"
#include "equipment/rescue.h"

namespace kest {
namespace {

std::string KindText(KeptCopy::Kind kind) { return kind == KeptCopy::Kind::Journal ? "journal" : "rescue copy"; }

/// A copy as the list names it: the number it is listed under, else its path.
std::string CopyNumber(const std::vector<KeptCopy>& copies, const std::string& path) {
  for (std::size_t i = 0; i < copies.size(); ++i) {
    // KeptCommand lists the copies in this same order, so index 0 here is the copy WriteList
    // prints as 1.
    if (copies[i].path == path) return "copy " + std::to_string(i + 1);
  }
  return path;
}

/// Whether `copy` still applies to the file as it is now, and what the file did since the copy began.
std::string StandingText(const KeptCopy& copy, const std::vector<KeptCopy>& copies, int unitsNow) {
  std::string text = CountText(copy.changes.size(), "unit") + " changed; ";
  if (!copy.problem.empty()) {
    text += "does not apply: " + copy.problem;
  } else {
    // No changes and no problem means that applying the copy would leave the units as they are,
    // which is worth telling apart from a copy that still brings something.
    text += copy.changes.empty() ? "applies, and changes nothing: the file holds it already" : "applies";
  }
  // A copy of another count says so in its problem already.
  if (copy.problem.empty() && copy.unitsThen > 0 && copy.unitsThen != unitsNow) {
    // unitsThen is above 0 here, so the cast to an unsigned type keeps its value.
    text += "; it began on a file of " + CountText(static_cast<std::size_t>(copy.unitsThen), "unit") +
            ", the file has " + std::to_string(unitsNow);
  }
  if (!copy.provenance) {
    text += "; written by an older version, which kept no base: every difference from the file counts as a change";
  }
  if (copy.otherFile) text += "; it began on another file than the one now at this name";
  if (copy.fileChangedSince) {
    // Gathered apart from `text`, so that an empty `since` can tell that the file changed but in
    // no field the copy touches. With theirsChanged 1 and one conflict it becomes "1 field only
    // another program changed, kept; 1 field both changed, the copy's value taken: unit 4 Cost".
    std::string since;
    if (copy.theirsChanged > 0) {
      since = CountText(static_cast<std::size_t>(copy.theirsChanged), "field") + " only another program changed, kept";
    }
    if (!copy.bothChanged.empty()) {
      since += (since.empty() ? "" : "; ") + CountText(copy.bothChanged.size(), "field") +
               " both changed, the copy's value taken";
    }
    for (std::size_t i = 0; i < copy.bothChanged.size(); ++i) {
      const MergeConflict& field = copy.bothChanged[i];
      // The brackets around the right-hand part make it a std::string first; two plain literals
      // could not be joined with +.
      since += (i == 0 ? ": " : ", ") + ("unit " + std::to_string(field.unit) + ' ' + std::string(field.field));
    }
    text += since.empty() ? "; the file changed since, in no field the copy changes" : "; the file changed since: " + since;
  }
  if (!copy.heldBy.empty()) text += "; its changes are all in " + CopyNumber(copies, copy.heldBy);
  return text;
}

/// One kept copy as listed: the copy, and what the list says of it after its kind and time.
struct ListedCopy {
  KeptCopy copy;
  std::string about;
};

/// The copies `options.remove` names (a number from the list, or a copy's path), or every one for
/// --all; nullopt after saying that it names none.
std::optional<std::vector<KeptCopy>> ChosenCopies(const std::vector<ListedCopy>& listed, const CommandOptions& options,
                                                  std::ostream& err) {
  std::vector<KeptCopy> chosen;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    // The number is compared as text and not parsed: "2" picks the second copy, while "02" or "+2"
    // match no number, and a huge value cannot overflow.
    const bool numbered = options.remove == std::to_string(i + 1);
    if (options.removeAll || numbered || options.remove == listed[i].copy.path) chosen.push_back(listed[i].copy);
  }
  // An empty list under --all is no failure: the empty vector goes back and ListOrRemove says that
  // there was nothing to remove.
  if (chosen.empty() && !options.removeAll) {
    ReportFailure(err, "kept: --remove: \"" + options.remove + "\" is " +
                           (listed.empty() ? std::string("no copy: none is listed")
                                           : "neither a number from 1 to " + std::to_string(listed.size()) +
                                                 " nor the path of a copy listed") +
                           " (see \"eqptool kept --help\")");
    return std::nullopt;
  }
  return chosen;
}

/// Removes each chosen copy and says truly how that went; kExitError when any is left.
int RemoveCopies(FileSystem& files, const std::vector<KeptCopy>& chosen, Streams streams) {
  // One copy that stays makes the whole run an error, but the loop goes on to the others, and a
  // later success does not reset the status.
  int status = kExitOk;
  for (const KeptCopy& copy : chosen) {
    switch (RemoveKeptCopy(files, copy)) {
      case CopyRemoval::Removed:
        streams.out << "removed the " << KindText(copy.kind) << ' ' << EscapedText(copy.path) << '\n';
        break;
      case CopyRemoval::ChangedSince:
        ReportFailure(streams.err, copy.path + ": changed since it was read, and left alone; list the copies again");
        status = kExitError;
        break;
      case CopyRemoval::Failed:
        ReportFailure(streams.err, copy.path + ": could not be removed, or not all the files that go with it");
        status = kExitError;
        break;
    }
  }
  return status;
}

/// The list, one copy a paragraph: its number, kind, time and what `about` says, then its path.
void WriteList(const std::vector<ListedCopy>& listed, std::ostream& out) {
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const KeptCopy& copy = listed[i].copy;
    // The paths and the `about` text are escaped; the line break and indent are the list's own
    // layout and stay outside that.
    out << i + 1 << ". " << KindText(copy.kind) << ", written " << LocalTimeText(copy.writtenNanoseconds) << ", "
        << EscapedText(listed[i].about) << "\n   " << EscapedText(copy.path) << '\n';
  }
}

/// Lists `listed` under `heading`, or removes what the options choose of it.
int ListOrRemove(FileSystem& files, const std::vector<ListedCopy>& listed, const std::string& heading,
                 const CommandOptions& options, Streams streams) {
  // Asks whether the option was given, not whether its value is empty, so an empty value is still
  // handled as a removal and does not fall through to the list.
  if (options.removeGiven || options.removeAll) {
    const std::optional<std::vector<KeptCopy>> chosen = ChosenCopies(listed, options, streams.err);
    if (chosen && chosen->empty()) streams.out << EscapedText(heading) << ": none, nothing removed\n";
    // No value means ChosenCopies has already reported why, so only the status is left to give.
    return chosen ? RemoveCopies(files, *chosen, streams) : kExitError;
  }
  streams.out << EscapedText(heading) << (listed.empty() ? ": none\n" : ":\n");
  WriteList(listed, streams.out);
  return kExitOk;
}

int OrphansCommand(FileSystem& files, const CommandOptions& options, Streams streams) {
  std::vector<ListedCopy> listed;
  for (const OrphanedCopy& orphan : OrphanedCopies(files, RescuePlacesFromEnvironment())) {
    FileStatus status;
    const bool gone = files.Status(orphan.filePath, true, status) == ENOENT;
    // There is no table to compare an orphan with, so `about` names the file it belonged to where
    // StandingText would count changed units.
    listed.push_back({.copy = {.kind = orphan.kind,
                               .path = orphan.path,
                               .alsoRemoved = orphan.alsoRemoved,
                               .writtenNanoseconds = orphan.writtenNanoseconds,
                               .listed = orphan.listed},
                      .about = "of " + orphan.filePath + (gone ? ", which is gone" : ", where another file is now")});
  }
  return ListOrRemove(files, listed, "Kept copies of files that are gone", options, streams);
}

}  // namespace

// A process id or start time of 0 leaves its part out. Without unsaved changes the text ends early
// and names no time: process 9 with 0 units gives "kestedit (process 9) has the file open, with no
// unsaved changes".
std::string RunningEditorText(const RunningEditor& editor) {
  std::string text = "kestedit";
  if (editor.processId != 0) text += " (process " + std::to_string(editor.processId) + ')';
  text += " has the file open";
  if (editor.unitsChanged == 0) return text + ", with no unsaved changes";
  text += " with unsaved changes to " + CountText(static_cast<std::size_t>(editor.unitsChanged), "unit");
  if (editor.sinceNanoseconds != 0) text += " since " + LocalTimeText(editor.sinceNanoseconds);
  return text;
}

bool NoEditorInTheWay(FileSystem& files, const std::string& fileName, const CommandOptions& options,
                      std::ostream& err) {
  const std::vector<RunningEditor> editors = RunningEditorsOf(files, fileName, RescuePlacesFromEnvironment());
  // Runs under --force too, so that the user learns of each editor even when the write goes ahead.
  for (const RunningEditor& editor : editors) {
    // Its save would overwrite this change, or this one the file it shows: both sides must know.
    ReportFailure(err, fileName + ": " + RunningEditorText(editor) +
                           (options.force ? "; written all the same (--force)"
                                          : "; leave it first, or give --force to write all the same"));
  }
  return editors.empty() || options.force;
}

int KeptCommand(FileSystem& files, const std::optional<std::string>& fileName, const CommandOptions& options,
                Streams streams) {
  if (!fileName) return OrphansCommand(files, options, streams);
  LoadedFile loaded;
  // Fills `loaded` as well, which KeptCopiesOf needs beside the table, so the file must be opened
  // first.
  const std::optional<UnitTable> now =
      OpenEquipmentFile(files, *fileName, streams.err, RecoveryMode::ReadOnly, &loaded);
  if (!now) return kExitError;
  const std::vector<KeptCopy> copies =
      KeptCopiesOf(files, *fileName, *now, loaded, RescuePlacesFromEnvironment());
  std::vector<ListedCopy> listed;
  // `copies` is complete before this loop because StandingText may name another copy by number,
  // including one further down.
  for (const KeptCopy& copy : copies) listed.push_back({.copy = copy, .about = StandingText(copy, copies, UnitCount(*now))});
  const int status = ListOrRemove(files, listed, "Kept for " + *fileName, options, streams);
  // Running editors are mentioned after a plain list and leave the status as it is; a removal
  // prints just its own results.
  if (!options.removeGiven && !options.removeAll) {
    for (const RunningEditor& editor : RunningEditorsOf(files, *fileName, RescuePlacesFromEnvironment())) {
      streams.out << "Open now: " << EscapedText(RunningEditorText(editor)) << '\n';
    }
  }
  return status;
}

}  // namespace kest
