#include "app/restore_window.h"

#include <algorithm>
#include <span>

#include "app/answer_row.h"
#include "app/leave_prompts.h"
#include "app/save_failure.h"
#include "equipment/kept_copies.h"
#include "screen/colour_roles.h"
#include "screen/command_key.h"
#include "screen/draw_window.h"
#include "text/escaped_text.h"
#include "text/fit_text.h"

namespace kest {
namespace {

constexpr const WindowSpec& kWindow = window_specs::RestoreWindow;
constexpr int kHeadingRow = 20;
constexpr int kPathRow = 22;
constexpr int kWrittenRow = 24;  ///< when, then up to three rows: how much differs, or why it cannot be restored
constexpr int kAnswerRow = 29;

using CopyKey = AnswerKey<CopyAnswer>;

constexpr AnswerChoice<CopyAnswer> kAllChoices[] = {
    {.answer = CopyAnswer::Restore, .text = "Restore", .column = 20},
    {.answer = CopyAnswer::Keep, .text = "Keep", .column = 36},
    {.answer = CopyAnswer::Delete, .text = "Delete", .column = 51},
};
/// For a copy that cannot be restored.
constexpr AnswerChoice<CopyAnswer> kKeepOrDelete[] = {
    {.answer = CopyAnswer::Keep, .text = "Keep", .column = 28},
    {.answer = CopyAnswer::Delete, .text = "Delete", .column = 44},
};

/// The window's keys. The letters come first, since a narrow key line keeps its first hint; where a copy
/// cannot be restored, r is no key at all and that hint names k and d only.
constexpr auto CopyKeysOf(bool restorable) {
  constexpr CopyKey kKeep{.step = AnswerStep::Take, .answer = CopyAnswer::Keep};
  const ScreenKey<CopyKey> letters =
      restorable ? ScreenKey<CopyKey>{.command = Command::RestoreCopy,
                                      .action = {.step = AnswerStep::Take, .answer = CopyAnswer::Restore},
                                      .hint = {.key = "r/k/d", .does = "restore/keep/delete"}}
                 : ScreenKey<CopyKey>{.command = Command::KeepCopy, .action = kKeep,
                                      .hint = {.key = "k/d", .does = "keep/delete"}};
  return KeysOf<CopyKey>({
      letters,
      {.command = Command::KeepCopy, .action = kKeep},
      {.command = Command::DeleteCopy, .action = {.step = AnswerStep::Take, .answer = CopyAnswer::Delete}},
      {.command = Command::Left, .action = {.step = AnswerStep::Previous}, .hint = {.key = "Left/Right", .does = "choose"}},
      {.command = Command::Right, .action = {.step = AnswerStep::Next}},
      {.command = Command::Enter, .action = {.step = AnswerStep::Enter}, .hint = {.key = "Enter", .does = "answer"}},
      {.command = Command::Escape, .action = kKeep, .hint = {.key = "Esc", .does = "keep"}},
      {.command = Command::Click, .action = {.step = AnswerStep::Point}},
      {.command = Command::DoubleClick, .action = {.step = AnswerStep::Point}},
  });
}
constexpr auto kCopyKeys = CopyKeysOf(true);
constexpr auto kBrokenCopyKeys = CopyKeysOf(false);

/// The letters of the answers, either case: here a typed "R" is Restore and "K" Keep, not Insert and Left.
constexpr OwnKey kCopyLetters[] = {
    {.key = Key::Ordinary('r'), .command = Command::RestoreCopy}, {.key = Key::Ordinary('R'), .command = Command::RestoreCopy},
    {.key = Key::Ordinary('k'), .command = Command::KeepCopy},    {.key = Key::Ordinary('K'), .command = Command::KeepCopy},
    {.key = Key::Ordinary('d'), .command = Command::DeleteCopy},  {.key = Key::Ordinary('D'), .command = Command::DeleteCopy},
};

/// The window's lines of text below the path: when, how much, and why not.
std::vector<std::string> DetailOf(const KeptCopy& copy, int number, int count) {
  std::vector<std::string> lines;
  std::string written = "Written " + LocalDateTime(copy.writtenNanoseconds);
  if (count > 1) written += " (" + std::to_string(number) + " of " + std::to_string(count) + ")";
  lines.push_back(written + ".");
  std::string detail;
  if (!copy.problem.empty()) {
    detail = "It cannot be restored: " + copy.problem + ".";
  } else {
    detail = copy.changes.empty() ? std::string("No unit differs from the file as it is now.")
                                  : CountedText(copy.changes.size(), "unit differs", "units differ") +
                                        " from the file as it is now.";
    if (!copy.bothChanged.empty()) {
      detail += " " + CountedText(copy.bothChanged.size(), "field was", "fields were") +
                " changed by another program too; the " +
                (copy.kind == KeptCopy::Kind::Journal ? "journal's" : "copy's") + " values were taken.";
    }
  }
  for (std::string& line : WrappedMessage(ScreenTextOf(EscapedText(detail)), 3)) lines.push_back(std::move(line));
  return lines;
}

void DrawCopy(TextScreen& screen, const KeptCopy& copy, int number, int count) {
  DrawWindow(screen, kWindow);
  screen.SetForeground(colours::MessageText);
  screen.SetCursor(kHeadingRow, kMessageTextColumn);
  screen.Print(copy.kind == KeptCopy::Kind::Journal ? "Unsaved changes of an earlier run were journalled in"
                                                    : "Unsaved changes of an earlier run were kept in");
  // A long path keeps its end, where the file's own name is.
  screen.SetForeground(colours::MessageFileName);
  screen.SetCursor(kPathRow, kMessageTextColumn);
  screen.Print(FitKeepingEnd(ScreenTextOf(EscapedText(copy.path)), kMessageWidth));
  screen.SetForeground(colours::MessageText);
  int row = kWrittenRow;
  for (const std::string& line : DetailOf(copy, number, count)) {
    screen.SetCursor(row++, kMessageTextColumn);
    screen.Print(FitKeepingStart(line, kMessageWidth));
  }
}

/// Asks whether to delete the copy, in the prompt window over it; No is highlighted first.
bool ReallyDelete(Console& console) {
  DrawWindow(console.screen, window_specs::PromptWindow);
  int choice = 1;
  return AskPrompt(console, "Delete copy?", choice) == Answer::Yes;
}

/// True when the restored units are no longer all as they were before the restore: it was not undone.
bool RestoreHeld(const Session& session, const FoundCopy& found) {
  return std::ranges::none_of(found.restoredStep, [&](const UnitChange& change) {
    return BuildRecord(UnitAt(session.units, change.unit)) == change.before;
  });
}

}  // namespace

CopyAnswer AskAboutCopy(Console& console, const KeptCopy& copy, int number, int count) {
  DrawCopy(console.screen, copy, number, count);
  // The first answer is highlighted first: Restore writes nothing until a save, and one undo takes it back.
  const FocusRows focus = FocusOn(kWindow, kAnswerRow);
  if (!copy.problem.empty()) {
    return ChooseAnswer(console, focus, kAnswerRow, kKeepOrDelete, kBrokenCopyKeys, kCopyLetters);
  }
  return ChooseAnswer(console, focus, kAnswerRow, kAllChoices, kCopyKeys, kCopyLetters);
}

void RestoreFoundCopy(Session& session, FoundCopy& found) {
  // On the table as it is now, so that a second restore goes on top of the first.
  HistoryStep step;
  for (const UnitChange& change : found.copy.changes) {
    const RawRecord now = BuildRecord(UnitAt(session.units, change.unit));
    if (now == change.after) continue;
    step.push_back({.unit = change.unit, .before = now, .after = change.after});
    UnitAt(session.units, change.unit) = SplitRecord(change.after);
  }
  found.restored = true;
  found.restoredStep = step;
  RecordStep(session.history, std::move(step));
}

void OfferKeptCopies(Console& console, Session& session) {
  if (session.foundCopies.empty()) return;
  const int count = static_cast<int>(session.foundCopies.size());
  std::size_t at = 0;
  for (int number = 1; number <= count; ++number) {
    FoundCopy& found = session.foundCopies[at];
    CopyAnswer answer = CopyAnswer::Keep;
    // No to "Delete copy?" asks about the same copy again.
    for (;;) {
      answer = AskAboutCopy(console, found.copy, number, count);
      if (answer != CopyAnswer::Delete || ReallyDelete(console)) break;
    }
    bool gone = false;
    if (answer == CopyAnswer::Restore && found.copy.changes.empty()) {
      // Nothing in it differs from the file, which holds all it has: nothing to save first.
      gone = RemoveKeptCopy(*session.files, found.copy) == CopyRemoval::Removed;
    } else if (answer == CopyAnswer::Restore) {
      RestoreFoundCopy(session, found);
    } else if (answer == CopyAnswer::Delete) {
      gone = RemoveKeptCopy(*session.files, found.copy) == CopyRemoval::Removed;
      if (!gone) {
        DrawWindow(console.screen, window_specs::RestoreCover);
        ShowMessage(console, {.heading = "The copy could not be deleted",
                              .fileName = found.copy.path,
                              .detail = "It is offered again at the next start.",
                              .closing = "Press any key."});
      }
    }
    if (gone) {
      session.foundCopies.erase(session.foundCopies.begin() + static_cast<std::ptrdiff_t>(at));
    } else {
      ++at;
    }
  }
  DrawWindow(console.screen, window_specs::RestoreCover);
}

void RemoveSavedRestores(Session& session) {
  std::erase_if(session.foundCopies, [&](const FoundCopy& found) {
    return found.restored && RestoreHeld(session, found) &&
           RemoveKeptCopy(*session.files, found.copy) == CopyRemoval::Removed;
  });
  // A copy written after a failed save has served once the file holds the same units.
  std::erase_if(session.copiesWritten, [&](const std::string& path) {
    const KeptCopy copy = RescueCopyAt(*session.files, path, session.units);
    return copy.problem.empty() && copy.changes.empty() &&
           RemoveKeptCopy(*session.files, copy) == CopyRemoval::Removed;
  });
}

std::vector<std::string> FoundCopyNotes(const Session& session) {
  std::vector<std::string> notes;
  for (const FoundCopy& found : session.foundCopies) {
    notes.push_back(std::string("kestedit: ") +
                    (found.copy.kind == KeptCopy::Kind::Journal ? "a journal" : "a rescue copy") +
                    " of unsaved changes to " + EscapedText(session.EquipmentFileName) +
                    " from an earlier run is kept in " + EscapedText(found.copy.path));
  }
  return notes;
}

}  // namespace kest
