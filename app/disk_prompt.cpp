/*
 * Asks what to do when the file on disk no longer matches what was loaded. A message window names
 * the file and the count of differing units, the user picks one of three answers on its closing
 * row, and the window is covered before the answer goes back to the caller. Three constant tables
 * steer the choice: where each answer stands, what each command does, and which letters become
 * commands.
 */
#include "app/disk_prompt.h"

#include <string>

#include "app/answer_row.h"
#include "app/save_failure.h"
#include "screen/draw_window.h"

namespace kest {
namespace {

using DiskKey = AnswerKey<DiskAnswer>;

// Nine blank columns part the answers: Merge fills 20 to 24, Overwrite 34 to 42, and Cancel starts
// at 52. A longer text needs the columns after it moved.
constexpr AnswerChoice<DiskAnswer> kDiskChoices[] = {
    {.answer = DiskAnswer::Merge, .text = "Merge", .column = 20},
    {.answer = DiskAnswer::Overwrite, .text = "Overwrite", .column = 34},
    {.answer = DiskAnswer::Cancel, .text = "Cancel", .column = 52},
};
constexpr int kChoiceRow = kMessageClosingRow;

// Escape takes Cancel just as c does, so backing out never picks Merge or Overwrite. The first
// hint names all three letters, so the next two rows carry none.
constexpr auto kDiskKeys = KeysOf<DiskKey>({
    {.command = Command::AnswerMerge, .action = {.step = AnswerStep::Take, .answer = DiskAnswer::Merge},
     .hint = {.key = "m/o/c", .does = "Merge/Overwrite/Cancel"}},
    {.command = Command::AnswerOverwrite, .action = {.step = AnswerStep::Take, .answer = DiskAnswer::Overwrite}},
    {.command = Command::AnswerCancel, .action = {.step = AnswerStep::Take, .answer = DiskAnswer::Cancel}},
    {.command = Command::Left, .action = {.step = AnswerStep::Previous}, .hint = {.key = "Left/Right", .does = "choose"}},
    {.command = Command::Right, .action = {.step = AnswerStep::Next}},
    {.command = Command::Enter, .action = {.step = AnswerStep::Enter}, .hint = {.key = "Enter", .does = "answer"}},
    {.command = Command::Escape, .action = {.step = AnswerStep::Take, .answer = DiskAnswer::Cancel}, .hint = {.key = "Esc", .does = "cancel"}},
    {.command = Command::Click, .action = {.step = AnswerStep::Point}},
    {.command = Command::DoubleClick, .action = {.step = AnswerStep::Point}},
});

/// The answers' first letters, either case: here a typed "M" is Merge, not Right, and "c" Cancel, not copy.
constexpr auto kDiskLetters = EitherCase({
    {'m', Command::AnswerMerge},
    {'o', Command::AnswerOverwrite},
    {'c', Command::AnswerCancel},
});

}  // namespace

DiskAnswer AskChangedOnDisk(Console& console, std::string_view fileName, int differingUnits) {
  // The count must not be negative: the cast to an unsigned type would turn -1 into a huge number.
  // The closing line stays empty because the answers are drawn on that row.
  DrawMessage(console.screen, {.heading = "Another program changed the file since it was loaded",
                               .fileName = std::string(fileName),
                               .detail = CountedText(static_cast<std::size_t>(differingUnits), "unit differs",
                                                     "units differ") +
                                         " on disk from what was loaded.",
                               .closing = ""});
  const DiskAnswer answer = ChooseAnswer(console, FocusOn(window_specs::MessageWindow, kChoiceRow),
                                         kChoiceRow, kDiskChoices, kDiskKeys, kDiskLetters);
  DrawWindow(console.screen, window_specs::MessageCover);
  return answer;
}

}  // namespace kest
