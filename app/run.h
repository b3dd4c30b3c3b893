// The whole program on a console, from the title screen to the confirmed
// quit, with nothing outside memory but the equipment file.
#pragma once

#include <string>

#include "app/session.h"
#include "console/console.h"
#include "equipment/results.h"

namespace kest {

/// Draws the title screen and puts it on the terminal at once, without waiting for a key, then reads
/// the file start-up checked (ReadCheckedFile) while it stays. Gives the read's failure, after which
/// the run ends: nothing has waited for a key, and nothing is written.
[[nodiscard]] FileResult ShowTitle(Console& console, Session& session);

/// From the title ShowTitle put up: waits for its key, runs the list until the user quits, then
/// leaves the screen at 80 x 25, colour 7 on 0, cleared. KeyboardClosed passes through.
void RunFromTitle(Console& console, Session& session);

/// ShowTitle, then RunFromTitle once the file is read: the whole run, for a caller that does nothing
/// with a failed read but end (main reports it, so it calls the two itself). `session` holds the
/// file loaded, or checked by StartUp.
void RunProgram(Console& console, Session& session);

/// Writes the steps made since the last call to the journal and has them made to last (off the
/// key path where the journal syncs aside); the first
/// failure of a run is kept for the note at the end. Opened read-only, writes nothing.
void SyncSessionJournal(Session& session);

/// Waits for the journal's syncs in flight, as leaving, saving and rescuing do; a failed one is the
/// journal's failure, kept for the note at the end as a failed write is.
void WaitForJournalSyncs(Session& session);

/// The note for standard error at the end when the journal failed in this run: that it could not
/// be written, and whether it was again later; empty when it never failed.
[[nodiscard]] std::string JournalTroubleNote(const Session& session);

/// The journal's name when it holds every unsaved change, written whole and synced (after
/// writing what it still lacked); empty when it does not.
[[nodiscard]] std::string JournalHoldingChanges(Session& session);

/// When input ended early with changes unsaved, writes them from memory to a
/// new rescue copy (beside the file as FILE.unsaved, .unsaved.1, ..., else in
/// the state or temporary folder) and says where, or why that failed; says
/// nothing when there were no unsaved changes. A copy written takes the journal's place; when
/// none can be written, a journal that holds every change is named and kept; only else are they lost.
[[nodiscard]] std::string KeepUnsavedChanges(Session& session);

/// The note printed after the terminal is given back when input ended early:
/// by `signal` (0 when the terminal went away), followed by what became of unsaved changes.
[[nodiscard]] std::string EndedEarlyNote(int signal, const std::string& unsavedNote);

/// How the user would name what ended the program: "signal 15 (Terminated)"
/// on POSIX systems, "Ctrl+Break" in the Windows console.
[[nodiscard]] std::string EndSignalName(int signal);

/// The exit status after input ended early: 128 + the signal, or 1 without one.
[[nodiscard]] int EndedEarlyStatus(int signal);

}  // namespace kest
