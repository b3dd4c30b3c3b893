#include "app/run.h"

#include <functional>

#include "app/list_browser.h"
#include "app/other_editors.h"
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
#include "text/fit_text.h"

namespace kest {
namespace {

/// The screen as the program leaves it: 80 x 25 in the end colours, cleared.
void LeaveScreen(TextScreen& screen) {
  screen.SetColours(colours::EndForeground, colours::EndBackground);
  screen.Clear();
}

/// The work of `session` as the key line shows it, read afresh each time; `unitChosen`: once the list
/// is up, its highlighted unit (the open editor's too: the list follows every unit it turns to).
std::function<WorkStatus()> WorkOf(const Session& session, bool unitChosen) {
  return [&session, unitChosen] {
    return WorkStatus{.currentUnit = unitChosen ? session.position.CurrentUnit() : 0,
                      .unsaved = HasUnsavedChanges(session.history),
                      .changedUnits = ChangedUnitCount(session.history),
                      .journalFailing = !session.journal.written.Ok()};
  };
}

/// The title's rows, kept in view while it waits.
const FocusRows kTitleFocus = FocusOn(window_specs::TitleWindow, 24);

/// Once a run, as soon as a change has no crash copy: why, and what it means, over the screen in front.
void TellOfNoCrashCopy(Console& console, Session& session) {
  // The change just made is journalled now, so that the window comes with the change that lacks a copy.
  SyncSessionJournal(session);
  if (session.noCrashCopyTold || !console.notes.NoCrashCopy()) return;
  session.noCrashCopyTold = true;
  TextScreen& screen = console.screen;
  const TextScreen saved = screen;
  const MessageRow lines[] = {
      {.row = 22, .colour = colours::MessageText, .text = "No crash copy holds the unsaved changes of"},
      {.row = 24, .colour = colours::MessageFileName, .text = FittedFileName(session.EquipmentFileName)},
      // One row: a long reason keeps its end, where its cause is.
      {.row = 25, .colour = colours::MessageText,
       .text = FitKeepingEnd(
           ScreenTextOf(EscapedText("The journal could not be written: " + JournalFailureReason(session.journal))),
           kMessageWidth)},
      {.row = 26, .colour = colours::MessageText, .text = "A kill or a power cut would lose the changes not yet saved;"},
      {.row = 27, .colour = colours::MessageText, .text = "saving keeps them. Each change tries the journal again."},
      {.row = kMessageClosingRow, .colour = colours::MessageText, .text = "Press any key."},
  };
  DrawMessageRows(screen, lines);
  WaitForAnyKey(console, FocusOn(window_specs::MessageWindow, kMessageClosingRow));
  RestoreScreen(screen, saved);
}

/// Keeps the journal's failure, the first of the run, for the note at the end.
void NoteJournalTrouble(Session& session) {
  if (!session.journal.written.Ok() && session.journalTrouble.empty()) {
    session.journalTrouble = JournalFailureReason(session.journal);
  }
}

}  // namespace

FileResult ShowTitle(Console& console, Session& session) {
  // The key line shows a name's control characters and stray bytes escaped, as every message does.
  console.notes = {.fileName = EscapedText(session.EquipmentFileName), .work = WorkOf(session, false),
                   .readOnly = session.fileReadOnly};
  // The title is on the terminal before the rest of the start is done, and that is done before its key is read.
  console.notes.beforeWait = [&session] {
    FinishStartUp(session);
    SyncSessionJournal(session);
  };
  console.notes.beforeCommand = [&console, &session] { TellOfNoCrashCopy(console, session); };
  DrawTitleScreen(console.screen);
  // The title is on the terminal before the file is read: the units are loaded while it stays.
  ShowBeforeAnyKey(console, kTitleFocus);
  return ReadCheckedFile(session);
}

void RunFromTitle(Console& console, Session& session) {
  TextScreen& screen = console.screen;
  // Any key leaves the title, digits included, and is not a list command.
  WaitForAnyKey(console, kTitleFocus);
  FinishStartUp(session);  // a wait that did not block, as for a key already there
  console.notes.unitCount = UnitCount(session.units);
  console.notes.work = WorkOf(session, true);

  session.FieldCursor = 1;
  session.position = ListPosition{};
  DrawWindow(screen, window_specs::ListBackground);
  if (!session.runningEditors.empty()) {
    // Asked before anything else: two editors saving the same file would overwrite each other.
    const OtherEditorAnswer answer = AskAboutOtherEditors(console, session.EquipmentFileName, session.runningEditors);
    if (answer == OtherEditorAnswer::Quit) {
      LeaveScreen(screen);
      return;
    }
    session.openedReadOnly = answer == OtherEditorAnswer::ReadOnly;
    console.notes.readOnly = console.notes.readOnly || session.openedReadOnly;
    console.notes.otherEditor = answer == OtherEditorAnswer::OpenAnyway;
  }
  if (session.fileReadOnly && !session.openedReadOnly) {
    // Said before any edit, so that no work is done in the belief that it can be saved.
    ShowMessage(console, {.heading = "This file cannot be written",
                          .fileName = session.EquipmentFileName,
                          .detail = "Units can be looked at and changed, but saving them here will fail.",
                          .closing = "Press any key."});
  }
  // Work kept from a run that ended early would be easy to forget: each copy is offered in turn
  // (read-only, a restore would be a change: the copies wait for a start that may change the file).
  if (!session.openedReadOnly) OfferKeptCopies(console, session);
  ListBrowser(console, session);
  // "Really quit?" answered Yes: what was not saved is left behind on purpose. A refused save
  // keeps it until the rescue copy holds it.
  if (!session.saveRefused) RemoveJournal(session.journal, *session.files);
  WaitForJournalSyncs(session);  // a journal kept for the rescue copy is durable before the program goes
  LeaveScreen(screen);
}

void RunProgram(Console& console, Session& session) {
  if (ShowTitle(console, session).Ok()) RunFromTitle(console, session);
}

void SyncSessionJournal(Session& session) {
  if (session.openedReadOnly) return;  // nothing changes, so nothing is journalled
  SyncJournal(session.journal, *session.files, session.history, session.units, session.EquipmentFileName,
              session.loaded, session.rescuePlaces);
  NoteJournalTrouble(session);
}

void WaitForJournalSyncs(Session& session) {
  FinishJournalSyncs(session.journal);
  NoteJournalTrouble(session);
}

std::string JournalTroubleNote(const Session& session) {
  if (session.journalTrouble.empty()) return "";
  // Said as it stands at the end: a journal that was written again holds every change since.
  if (session.journal.written.Ok()) {
    return "kestedit: for a while the journal of unsaved changes could not be written (" +
           EscapedText(session.journalTrouble) + ")";
  }
  return "kestedit: the journal of unsaved changes could not be written (" +
         EscapedText(JournalFailureReason(session.journal)) + ")";
}

/// The journal's name when it holds every unsaved change, whole and synced; empty when it does not.
std::string JournalHoldingChanges(Session& session) {
  SyncSessionJournal(session);
  WaitForJournalSyncs(session);
  const Journal& journal = session.journal;
  if (journal.path.empty() || journal.handle < 0 || !journal.written.Ok() || journal.behind) return "";
  return journal.path;
}

std::string KeepUnsavedChanges(Session& session) {
  if (!HasUnsavedChanges(session.history)) return "";
  WaitForJournalSyncs(session);  // the journal is not closed or replaced under a sync in flight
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
  if (!rescue.written.Ok()) {
    // The journal is kept then: it is what the next start offers. The note follows the file's name.
    const std::string why = EscapedText(WhatFailed(rescue.written, session.EquipmentFileName));
    if (const std::string journal = JournalHoldingChanges(session); !journal.empty()) {
      return "; unsaved changes are in the journal " + EscapedText(journal) + " (" + why + ")";
    }
    return "; unsaved changes were lost: " + why;
  }
  std::string note = "; unsaved changes were written to " + EscapedText(rescue.path);
  if (!rescue.folderSynced.Ok()) {
    // A copy whose name may not outlast a power cut leaves the journal in place: it holds the same work.
    const std::string journal = JournalHoldingChanges(session);
    note += " (its folder could not be synced, so a power cut may lose it: " +
            WhatFailed(rescue.folderSynced, rescue.path) +
            (journal.empty() ? ")" : "; the journal " + EscapedText(journal) + " holds them too)");
  } else {
    RemoveJournal(session.journal, *session.files);  // the copy holds the same work: offered once
  }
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
