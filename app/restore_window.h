// The window at start that offers each kept copy of an earlier run's work in
// turn: Restore makes its units pending changes (one step to undo, written by
// the ordinary save, after which the copy goes), Keep leaves it for the next
// start, Delete removes it after a Yes/No.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/session.h"
#include "console/console.h"

namespace kest {

/// What the user answered about one copy.
enum class CopyAnswer { Restore, Keep, Delete };

/// Shows `copy` (number `number` of `count`) over the list and waits for an answer: Left and Right
/// move the highlight, Enter takes it, a click takes an answer, r, k and d name one, Escape keeps.
/// A copy that cannot be restored offers Keep and Delete only. Leaves the window drawn.
CopyAnswer AskAboutCopy(Console& console, const KeptCopy& copy, int number, int count);

/// Offers every copy in `session.foundCopies`, newest first, and does what each answer asks;
/// covered with the list's red afterwards. Does nothing when there is none.
void OfferKeptCopies(Console& console, Session& session);

/// Makes the copy's units pending changes on the table as it is now, as one step.
void RestoreFoundCopy(Session& session, FoundCopy& found);

/// After a save: removes each restored copy whose restore the saved units hold (one that was undone stays),
/// and each copy written after a failed save that holds exactly the saved units.
void RemoveSavedRestores(Session& session);

/// The notes for standard error at the end: each copy that still exists, by name.
std::vector<std::string> FoundCopyNotes(const Session& session);

/// A file's modification time as FileStatus counts it (from 1970; on Windows from 1601) as the
/// local date and time: "2026-12-25 09:31:07" (local_time_*.cpp).
std::string LocalDateTime(std::int64_t nanoseconds);

}  // namespace kest
