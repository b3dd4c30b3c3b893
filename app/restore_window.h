// The window at start that offers each kept copy of an earlier run's work in
// turn, saying what kind of copy it is and what it would change: Restore makes
// its units pending changes (one step to undo, written by the ordinary save,
// after which the copy goes), View shows the changes first, Keep leaves it for
// the next start, Delete removes it after a Yes/No; Keep all and Delete all the
// others answer it and every copy after it at once.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/session.h"
#include "console/console.h"

namespace kest {

/// What the user answered about one copy.
enum class CopyAnswer {
  Restore,
  Keep,
  Delete,
  View,       ///< opens the changes window on the copy; AskAboutCopy asks again after it
  KeepAll,    ///< keep this copy and every one after it
  DeleteAll,  ///< delete this copy and every one after it
};

/// The row of the kept-copy window's answers.
inline constexpr int kRestoreAnswerRow = 29;

/// Draws the kept-copy window: `heading`, the file `path` with its end kept, and the first eight of `details`.
void DrawRestoreWindowText(TextScreen& screen, std::string_view heading, std::string_view path,
                           std::span<const std::string> details);

/// Shows `copy` (number `number` of `count`) over the list and waits for an answer: Left and Right
/// move the highlight, Enter takes it, a click takes an answer, r, v, k, d, a and o name one, Escape
/// keeps. A copy that cannot be restored offers Keep and Delete only; Keep all and Delete all the
/// others are offered while more copies follow. Leaves the window drawn.
[[nodiscard]] CopyAnswer AskAboutCopy(Console& console, const KeptCopy& copy, int number, int count);

/// Offers every copy in `session.foundCopies`, newest first, and does what each answer asks;
/// covered with the list's red afterwards. Does nothing when there is none.
void OfferKeptCopies(Console& console, Session& session);

/// Makes the copy's units pending changes on the table as it is now, as one step.
void RestoreFoundCopy(Session& session, FoundCopy& found);

/// After a save: removes each restored copy whose restore the saved units hold (one that was undone stays),
/// and each copy written after a failed save that holds exactly the saved units. A copy that changed since
/// it was listed is left, and a message says so.
void RemoveSavedRestores(Console& console, Session& session);

/// The notes for standard error at the end: each copy that still exists, by name.
[[nodiscard]] std::vector<std::string> FoundCopyNotes(const Session& session);

/// A file's modification time as FileStatus counts it (from 1970; on Windows from 1601) as the
/// local date and time: "2026-12-25 09:31:07" (local_time_*.cpp).
[[nodiscard]] std::string LocalDateTime(std::int64_t nanoseconds);

}  // namespace kest
