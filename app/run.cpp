#include "app/run.h"

#include "app/list_browser.h"
#include "app/restore_window.h"
#include "app/save_failure.h"
#include "app/startup.h"
#include "equipment/equipment_file.h"
#include "equipment/kept_copies.h"
#include "equipment/rescue.h"
#include "screen/colour_roles.h"
#include "screen/command_key.h"
#include "screen/draw_window.h"
#include "text/escaped_text.h"

namespace kest {

void RunProgram(Console& console, Session& session) {
  TextScreen& screen = console.screen;
  // The key line shows a name's control characters and stray bytes escaped, as every message does.
  console.notes = {.fileName = EscapedText(session.EquipmentFileName), .unitCount = UnitCount(session.units),
                   .modifiedFlag = &session.history.ModifiedFlag,
                   .changedUnits = &session.history.ChangedUnits, .readOnly = session.fileReadOnly};
  console.notes.beforeWait = [&session] { SyncSessionJournal(session); };
  DrawTitleScreen(screen);
  // Any key leaves the title, digits included, and is not a list command.
  WaitForAnyKey(console, FocusOn(window_specs::TitleWindow, 24));
  console.notes.currentUnit = &session.position.CurrentUnit;

  session.FieldCursor = 1;
  session.position = ListPosition{};
  DrawWindow(screen, window_specs::ListBackground);
  if (session.fileReadOnly) {
    // Said before any edit, so that no work is done in the belief that it can be saved.
    ShowMessage(console, {.heading = "This file cannot be written",
                          .fileName = session.EquipmentFileName,
                          .detail = "Units can be looked at and changed, but saving them here will fail.",
                          .closing = "Press any key."});
  }
  // Work kept from a run that ended early would be easy to forget: each copy is offered in turn.
  OfferKeptCopies(console, session);
  ListBrowser(console, session);
  // "Really quit?" answered Yes: what was not saved is left behind on purpose. A refused save
  // keeps it until the rescue copy holds it.
  if (!session.saveRefused) RemoveJournal(session.journal, *session.files);

  screen.SetColours(colours::EndForeground, colours::EndBackground);
  screen.Clear();
}

void SyncSessionJournal(Session& session) {
  SyncJournal(session.journal, *session.files, session.history, session.units, session.EquipmentFileName,
              session.loaded, session.rescuePlaces);
  if (!session.journal.problem.empty() && !session.journalTroubleNoted) {
    session.journalTroubleNoted = true;
    session.notes.push_back("kestedit: the journal of unsaved changes could not be written (" +
                            EscapedText(session.journal.problem) + ")");
  }
}

std::string KeepUnsavedChanges(Session& session) {
  if (!session.history.ModifiedFlag) return "";
  // W in the failure window may have written these very units already: one copy is offered, not two.
  for (const std::string& path : session.copiesWritten) {
    const KeptCopy copy = RescueCopyAt(*session.files, path, session.units);
    if (copy.problem.empty() && copy.changes.empty()) {
      RemoveJournal(session.journal, *session.files);
      return "; unsaved changes are in " + EscapedText(path);
    }
  }
  // The file itself is left as the user last saved it; the edits go to a new copy.
  const RescueResult rescue =
      WriteRescue(*session.files, session.units, session.loaded, session.EquipmentFileName, session.rescuePlaces);
  if (!rescue.written) return "; unsaved changes were lost: " + rescue.problem;
  RemoveJournal(session.journal, *session.files);  // the copy holds the same work: offered once
  std::string note = "; unsaved changes were written to " + EscapedText(rescue.path);
  if (rescue.trailingLeftOut > 0) {
    note += " (without the " + std::to_string(rescue.trailingLeftOut) +
            " bytes after the last record: the file is no longer the one loaded)";
  }
  return note;
}

std::string EndedEarlyNote(int signal, const std::string& unsavedNote) {
  std::string note = "kestedit: ";
  if (signal > 0) {
    note += "ended by " + EndSignalName(signal);
  } else {
    note += "ended because the terminal went away";
  }
  return note + unsavedNote;
}

int EndedEarlyStatus(int signal) { return signal > 0 ? 128 + signal : 1; }

}  // namespace kest
