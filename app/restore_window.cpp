#include "app/restore_window.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <utility>

#include "app/answer_row.h"
#include "app/changes_window.h"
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
constexpr int kHeadingRow = 16;
constexpr int kPathRow = 18;
constexpr int kDetailRow = 20;  ///< when, what kind, then what it would change, or why it cannot be restored
constexpr int kDetailRows = 8;
constexpr int kAnswerRow = kRestoreAnswerRow;
constexpr int kAllAnswerRow = 30;  ///< the answers for this copy and every one after it

using CopyKey = AnswerKey<CopyAnswer>;
using CopyChoice = AnswerChoice<CopyAnswer>;

constexpr CopyChoice kRestorableChoices[] = {
    {.answer = CopyAnswer::Restore, .text = "Restore", .column = 20},
    {.answer = CopyAnswer::View, .text = "View", .column = 34},
    {.answer = CopyAnswer::Keep, .text = "Keep", .column = 45},
    {.answer = CopyAnswer::Delete, .text = "Delete", .column = 56},
};
/// For a copy that cannot be restored.
constexpr CopyChoice kKeepOrDelete[] = {
    {.answer = CopyAnswer::Keep, .text = "Keep", .column = 28},
    {.answer = CopyAnswer::Delete, .text = "Delete", .column = 44},
};
/// While more copies follow.
constexpr CopyChoice kAllChoices[] = {
    {.answer = CopyAnswer::KeepAll, .text = "Keep all", .column = 23, .row = kAllAnswerRow},
    {.answer = CopyAnswer::DeleteAll, .text = "Delete all the others", .column = 38, .row = kAllAnswerRow},
};

/// The window's keys. The letters come first, since a narrow key line keeps its first hint; where a copy
/// cannot be restored, r and v are no keys at all, and where none follows, a and o are none.
template <bool kRestorable, bool kSeveral>
constexpr auto CopyKeysOf() {
  constexpr CopyKey kKeep{.step = AnswerStep::Take, .answer = CopyAnswer::Keep};
  std::array<ScreenKey<CopyKey>, (kRestorable ? 10 : 8) + (kSeveral ? 2 : 0)> rows{};
  std::size_t at = 0;
  const auto add = [&](const ScreenKey<CopyKey>& key) { rows[at++] = key; };
  if (kRestorable) {
    add({.command = Command::RestoreCopy, .action = {.step = AnswerStep::Take, .answer = CopyAnswer::Restore},
         .hint = {.key = "r/v/k/d", .does = "restore/view/keep/delete"}});
    add({.command = Command::ViewCopy, .action = {.step = AnswerStep::Take, .answer = CopyAnswer::View}});
    add({.command = Command::KeepCopy, .action = kKeep});
  } else {
    add({.command = Command::KeepCopy, .action = kKeep, .hint = {.key = "k/d", .does = "keep/delete"}});
  }
  add({.command = Command::DeleteCopy, .action = {.step = AnswerStep::Take, .answer = CopyAnswer::Delete}});
  if (kSeveral) {
    add({.command = Command::KeepAllCopies, .action = {.step = AnswerStep::Take, .answer = CopyAnswer::KeepAll},
         .hint = {.key = "a/o", .does = "keep/delete all"}});
    add({.command = Command::DeleteOtherCopies,
         .action = {.step = AnswerStep::Take, .answer = CopyAnswer::DeleteAll}});
  }
  add({.command = Command::Left, .action = {.step = AnswerStep::Previous}, .hint = {.key = "Left/Right", .does = "choose"}});
  add({.command = Command::Right, .action = {.step = AnswerStep::Next}});
  add({.command = Command::Enter, .action = {.step = AnswerStep::Enter}, .hint = {.key = "Enter", .does = "answer"}});
  // k says the same, and the key line has room for a and o only without it.
  add({.command = Command::Escape, .action = kKeep, .hint = {.key = "Esc", .does = "keep"}, .helpOnly = kSeveral});
  add({.command = Command::Click, .action = {.step = AnswerStep::Point}});
  add({.command = Command::DoubleClick, .action = {.step = AnswerStep::Point}});
  return KeyTable<CopyKey, rows.size()>(rows);
}
template <bool kRestorable, bool kSeveral>
constexpr auto kCopyKeys = CopyKeysOf<kRestorable, kSeveral>();

/// The letters of the answers, either case: here a typed "R" is Restore and "K" Keep, not Insert and Left.
constexpr auto kCopyLetters = EitherCase({
    {'r', Command::RestoreCopy},
    {'v', Command::ViewCopy},
    {'k', Command::KeepCopy},
    {'d', Command::DeleteCopy},
    {'a', Command::KeepAllCopies},
    {'o', Command::DeleteOtherCopies},
});

std::string_view Noun(const KeptCopy& copy) { return copy.kind == KeptCopy::Kind::Journal ? "journal" : "copy"; }

std::string KindText(const KeptCopy& copy) {
  const bool journal = copy.kind == KeptCopy::Kind::Journal;
  if (!copy.provenance) {
    return std::string("It is a ") + (journal ? "journal" : "rescue copy") +
           " written by an older version: every difference is shown.";
  }
  return journal ? "It is the journal of a run that was killed." : "It is a rescue copy, written when a run ended early.";
}

/// The fields both changed, by unit: "unit 3: Cost, Soft Attack; unit 7: Name".
std::string BothChangedList(const std::vector<MergeConflict>& fields) {
  std::string list;
  int unit = 0;
  for (const MergeConflict& field : fields) {
    if (field.unit != unit) {
      if (unit != 0) list += "; ";
      unit = field.unit;
      list += "unit " + std::to_string(unit) + ": ";
    } else {
      list += ", ";
    }
    list += FieldLabel(field.field);
  }
  return list;
}

/// What the file's change since the copy began does to the restore.
std::string ChangedSinceText(const KeptCopy& copy) {
  const std::string noun(Noun(copy));
  std::string text = "The file changed since the " + noun + " began";
  if (copy.theirsChanged > 0) {
    text += ": " + CountedText(static_cast<std::size_t>(copy.theirsChanged), "field another program changed is kept",
                               "fields another program changed are kept");
  }
  text += ".";
  if (!copy.bothChanged.empty()) {
    text += " " + CountedText(copy.bothChanged.size(), "field both changed takes", "fields both changed take") +
            " the " + noun + "'s value: " + BothChangedList(copy.bothChanged) + ".";
  }
  return text;
}

/// Adds `text` wrapped to `lines`, in at most the rows left; cut short, it ends by pointing to View.
void AddWrapped(std::vector<std::string>& lines, const std::string& text) {
  const std::size_t left = kDetailRows - std::min<std::size_t>(lines.size(), kDetailRows);
  std::vector<std::string> wrapped = WrappedMessage(ScreenTextOf(EscapedText(text)), 1000);
  if (wrapped.size() > left) {
    wrapped.resize(left);
    if (!wrapped.empty()) {
      constexpr std::string_view kMore = " ... V shows all.";
      std::string& last = wrapped.back();
      last.resize(std::min(last.size(), static_cast<std::size_t>(kMessageWidth) - kMore.size()));
      // Cut after the last whole field named, not inside a label.
      if (const std::size_t end = last.find_last_of(";,"); end != std::string::npos) last.resize(end + 1);
      last += kMore;
    }
  }
  for (std::string& line : wrapped) lines.push_back(std::move(line));
}

/// The window's lines of text below the path: when, what kind of copy, what it would change or why not.
std::vector<std::string> DetailOf(const KeptCopy& copy, int number, int count) {
  std::vector<std::string> lines;
  std::string written = "Written " + LocalDateTime(copy.writtenNanoseconds);
  if (count > 1) written += " (" + std::to_string(number) + " of " + std::to_string(count) + ")";
  lines.push_back(written + ".");
  AddWrapped(lines, KindText(copy));
  if (!copy.problem.empty()) {
    AddWrapped(lines, "It cannot be restored: " + copy.problem + ".");
  } else if (copy.changes.empty()) {
    AddWrapped(lines, "It holds nothing the file lacks.");
  } else {
    AddWrapped(lines, CountedText(copy.changes.size(), "unit differs", "units differ") + " from the file as it is now.");
    if (!copy.heldBy.empty()) AddWrapped(lines, "Its changes are in the newer copy " + copy.heldBy + ".");
  }
  if (copy.otherFile) AddWrapped(lines, "This is not the file the " + std::string(Noun(copy)) + " began on.");
  if (copy.problem.empty() && (copy.fileChangedSince || copy.theirsChanged > 0 || !copy.bothChanged.empty())) {
    AddWrapped(lines, ChangedSinceText(copy));
  }
  return lines;
}

void DrawCopy(TextScreen& screen, const KeptCopy& copy, int number, int count) {
  DrawRestoreWindowText(screen,
                        copy.kind == KeptCopy::Kind::Journal ? "Unsaved changes of an earlier run were journalled in"
                                                             : "Unsaved changes of an earlier run were kept in",
                        copy.path, DetailOf(copy, number, count));
}

/// Asks `question` in the prompt window over the restore window; No is highlighted first.
bool ReallyDelete(Console& console, std::string_view question) {
  DrawWindow(console.screen, window_specs::PromptWindow);
  PromptChoice choice = PromptChoice::No;
  return AskPrompt(console, question, choice) == Answer::Yes;
}

/// Asks about the copy until it is answered: a Delete of either kind only once Yes confirms it. Keep all
/// and Delete all the others set `rest`, the answer of every copy after it, and answer this one so.
CopyAnswer AnswerAbout(Console& console, const KeptCopy& copy, int number, int count,
                       std::optional<CopyAnswer>& rest) {
  for (;;) {
    const CopyAnswer answer = AskAboutCopy(console, copy, number, count);
    if (answer == CopyAnswer::KeepAll) {
      rest = CopyAnswer::Keep;
      return CopyAnswer::Keep;
    }
    if (answer == CopyAnswer::DeleteAll) {
      if (!ReallyDelete(console, "Delete all?")) continue;
      rest = CopyAnswer::Delete;
      return CopyAnswer::Delete;
    }
    if (answer != CopyAnswer::Delete || ReallyDelete(console, "Delete copy?")) return answer;
  }
}

/// Says why a copy was left where a Delete or Restore meant to remove it, over the list.
void TellLeft(Console& console, const KeptCopy& copy, CopyRemoval removal) {
  const std::string noun(Noun(copy));
  DrawWindow(console.screen, window_specs::RestoreCover);
  ShowMessage(console, {.heading = removal == CopyRemoval::ChangedSince ? "The " + noun + " changed since it was listed"
                                                                         : "The " + noun + " could not be deleted",
                        .fileName = copy.path,
                        .detail = removal == CopyRemoval::ChangedSince
                                      ? "Nothing was removed; it is offered again at the next start."
                                      : "It is offered again at the next start.",
                        .closing = "Press any key."});
}

/// A copy that a Delete all the others left: its place among the found copies, and why.
struct LeftCopy {
  std::size_t found;
  CopyRemoval removal;
};

/// The copies a Delete all the others left, told in one message.
void TellLeft(Console& console, const std::vector<FoundCopy>& found, const std::vector<LeftCopy>& left) {
  if (left.empty()) return;
  const KeptCopy& first = found[left[0].found].copy;
  if (left.size() == 1) return TellLeft(console, first, left[0].removal);
  DrawWindow(console.screen, window_specs::RestoreCover);
  ShowMessage(console, {.heading = CountedText(left.size(), "copy was", "copies were") + " not deleted, among them",
                        .fileName = first.path,
                        .detail = "Each changed since it was listed or would not go; nothing of it was removed, "
                                  "and it is offered again at the next start.",
                        .closing = "Press any key."});
}

/// True when the restored units are no longer all as they were before the restore: it was not undone.
bool RestoreHeld(const Session& session, const FoundCopy& found) {
  return std::ranges::none_of(found.restoredStep, [&](const UnitChange& change) {
    return BuildRecord(UnitAt(session.units, change.unit)) == change.before;
  });
}

}  // namespace

void DrawRestoreWindowText(TextScreen& screen, std::string_view heading, std::string_view path,
                           std::span<const std::string> details) {
  DrawWindow(screen, kWindow);
  screen.SetForeground(colours::MessageText);
  screen.SetCursor(kHeadingRow, kMessageTextColumn);
  screen.Print(heading);
  screen.SetForeground(colours::MessageFileName);
  screen.SetCursor(kPathRow, kMessageTextColumn);
  screen.Print(FittedFileName(path));
  screen.SetForeground(colours::MessageText);
  int row = kDetailRow;
  for (const std::string& line : details.first(std::min<std::size_t>(details.size(), kDetailRows))) {
    screen.SetCursor(row++, kMessageTextColumn);
    screen.Print(FitKeepingStart(line, kMessageWidth));
  }
}

CopyAnswer AskAboutCopy(Console& console, const KeptCopy& copy, int number, int count) {
  const bool restorable = copy.problem.empty();
  const bool several = number < count;
  std::vector<CopyChoice> choices;
  if (restorable) {
    choices.assign(std::begin(kRestorableChoices), std::end(kRestorableChoices));
  } else {
    choices.assign(std::begin(kKeepOrDelete), std::end(kKeepOrDelete));
  }
  if (several) choices.insert(choices.end(), std::begin(kAllChoices), std::end(kAllChoices));
  // Restore is highlighted first: it writes nothing until a save, and one undo takes it back. A copy
  // that adds nothing to the file or to a newer copy has Delete first, and a broken one Keep.
  const auto at = [&](CopyAnswer answer) {
    return static_cast<int>(std::ranges::find(choices, answer, &CopyChoice::answer) - choices.begin());
  };
  int first = restorable && (copy.changes.empty() || !copy.heldBy.empty()) ? at(CopyAnswer::Delete) : 0;
  const FocusRows focus = FocusOn(kWindow, kAnswerRow);
  for (;;) {
    DrawCopy(console.screen, copy, number, count);
    const auto ask = [&](const auto& keys) {
      return ChooseAnswer(console, focus, kAnswerRow, choices, keys, kCopyLetters, first);
    };
    const CopyAnswer answer = restorable ? (several ? ask(kCopyKeys<true, true>) : ask(kCopyKeys<true, false>))
                                         : (several ? ask(kCopyKeys<false, true>) : ask(kCopyKeys<false, false>));
    if (answer != CopyAnswer::View) return answer;
    // Seen before anything is restored; back in the window, View is still highlighted.
    ShowCopyChanges(console, copy.changes, copy.bothChanged);
    first = at(CopyAnswer::View);
  }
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
  std::optional<CopyAnswer> rest;  // set by Keep all or Delete all the others
  std::vector<LeftCopy> left;      // what Delete all the others could not remove
  std::size_t at = 0;
  for (int number = 1; number <= count; ++number) {
    FoundCopy& found = session.foundCopies[at];
    const bool batch = rest.has_value();
    const CopyAnswer answer = batch ? *rest : AnswerAbout(console, found.copy, number, count, rest);
    std::optional<CopyRemoval> removal;
    if (answer == CopyAnswer::Restore && found.copy.changes.empty()) {
      // Nothing in it differs from the file, which holds all it has: nothing to save first.
      removal = RemoveKeptCopy(*session.files, found.copy);
    } else if (answer == CopyAnswer::Restore) {
      RestoreFoundCopy(session, found);
    } else if (answer == CopyAnswer::Delete) {
      removal = RemoveKeptCopy(*session.files, found.copy);
    }
    if (removal == CopyRemoval::Removed) {
      session.foundCopies.erase(session.foundCopies.begin() + static_cast<std::ptrdiff_t>(at));
      continue;
    }
    if (removal && rest == CopyAnswer::Delete) {
      left.push_back({.found = at, .removal = *removal});
    } else if (removal) {
      TellLeft(console, found.copy, *removal);
    }
    ++at;
  }
  TellLeft(console, session.foundCopies, left);
  DrawWindow(console.screen, window_specs::RestoreCover);
}

void RemoveSavedRestores(Console& console, Session& session) {
  std::vector<std::string> changedSince;
  std::erase_if(session.foundCopies, [&](const FoundCopy& found) {
    if (!found.restored || !RestoreHeld(session, found)) return false;
    const CopyRemoval removal = RemoveKeptCopy(*session.files, found.copy);
    if (removal == CopyRemoval::ChangedSince) changedSince.push_back(found.copy.path);
    return removal == CopyRemoval::Removed;
  });
  // Told once: such a copy is no longer taken for the restore that was saved.
  for (FoundCopy& found : session.foundCopies) {
    if (std::ranges::find(changedSince, found.copy.path) != changedSince.end()) found.restored = false;
  }
  for (const std::string& path : changedSince) {
    ShowMessage(console, {.heading = "A restored copy changed since it was listed",
                          .fileName = path,
                          .detail = "Its changes as listed are saved. It was not removed and is offered again "
                                    "at the next start.",
                          .closing = "Press any key."});
  }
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
