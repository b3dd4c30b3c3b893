/*
 * Asks at the start what to do about other running editors on the same file, and turns the user's
 * key, letter or click into one answer. AskAboutOtherEditors has OtherEditorLines put the facts
 * into words, draws them in the window borrowed from the kept-copy question, and leaves the
 * waiting to ChooseAnswer, which works from the three tables here. Acting on the answer is left to
 * the caller.
 */
#include "app/other_editors.h"

#include "app/answer_row.h"
#include "app/restore_window.h"
#include "app/save_failure.h"
#include "screen/command_key.h"
#include "screen/draw_window.h"

namespace kest {
namespace {

// The kept-copy window serves this question too.
constexpr const WindowSpec& kWindow = window_specs::RestoreWindow;
constexpr int kAnswerRow = kRestoreAnswerRow;

using OtherEditorKey = AnswerKey<OtherEditorAnswer>;

// Left and Right walk these in this order, round the ends too. Each text must end before the next
// column: Read-only fills 18 to 26, Open anyway 35 to 45, Quit 55 to 58.
constexpr AnswerChoice<OtherEditorAnswer> kChoices[] = {
    {.answer = OtherEditorAnswer::ReadOnly, .text = "Read-only", .column = 18},
    {.answer = OtherEditorAnswer::OpenAnyway, .text = "Open anyway", .column = 35},
    {.answer = OtherEditorAnswer::Quit, .text = "Quit", .column = 55},
};

// One hint names all three letters, so the rows for o and q carry none.
constexpr auto kKeys = KeysOf<OtherEditorKey>({
    {.command = Command::OpenReadOnly, .action = {.step = AnswerStep::Take, .answer = OtherEditorAnswer::ReadOnly},
     .hint = {.key = "r/o/q", .does = "read-only/open anyway/quit"}},
    {.command = Command::OpenAnyway, .action = {.step = AnswerStep::Take, .answer = OtherEditorAnswer::OpenAnyway}},
    {.command = Command::QuitAtStart, .action = {.step = AnswerStep::Take, .answer = OtherEditorAnswer::Quit}},
    {.command = Command::Left, .action = {.step = AnswerStep::Previous}, .hint = {.key = "Left/Right", .does = "choose"}},
    {.command = Command::Right, .action = {.step = AnswerStep::Next}},
    {.command = Command::Enter, .action = {.step = AnswerStep::Enter}, .hint = {.key = "Enter", .does = "answer"}},
    // Leaving is the answer that can do no harm to either editor's work.
    {.command = Command::Escape, .action = {.step = AnswerStep::Take, .answer = OtherEditorAnswer::Quit},
     .hint = {.key = "Esc", .does = "quit"}},
    {.command = Command::Click, .action = {.step = AnswerStep::Point}},
    {.command = Command::DoubleClick, .action = {.step = AnswerStep::Point}},
});

/// The letters of the answers, either case: here a typed "R" is Read-only, not Insert.
constexpr auto kLetters = EitherCase({
    {'r', Command::OpenReadOnly},
    {'o', Command::OpenAnyway},
    {'q', Command::QuitAtStart},
});

}  // namespace

// Describes only the first editor and counts the others. An empty span must not come in, since
// front() needs an element.
std::vector<std::string> OtherEditorLines(std::span<const RunningEditor> editors) {
  std::vector<std::string> lines;
  const RunningEditor& first = editors.front();
  std::string who = first.processId > 0 ? "Process " + std::to_string(first.processId) : std::string("A process");
  // Zero stands for a time not known, and the clause is left out.
  if (first.sinceNanoseconds != 0) who += ", since " + LocalDateTime(first.sinceNanoseconds);
  lines.push_back(who + ".");
  lines.push_back(first.unitsChanged > 0
                      ? "Its unsaved changes: " + CountedText(static_cast<std::size_t>(first.unitsChanged), "unit", "units") + "."
                      : std::string("It has no unsaved changes."));
  // The first is already described, so three editors give "2 more editors have it open too."
  if (editors.size() > 1) {
    lines.push_back(CountedText(editors.size() - 1, "more editor has", "more editors have") + " it open too.");
  }
  lines.push_back("Saving in both would overwrite one with the other.");
  return lines;
}

OtherEditorAnswer AskAboutOtherEditors(Console& console, const std::string& fileName,
                                       std::span<const RunningEditor> editors) {
  DrawRestoreWindowText(console.screen, "Another kestedit has this file open:", fileName, OtherEditorLines(editors));
  // Read-only is highlighted first: it changes nothing here and nothing there.
  const OtherEditorAnswer answer =
      ChooseAnswer(console, FocusOn(kWindow, kAnswerRow), kAnswerRow, kChoices, kKeys, kLetters);
  // Reached only with an answer: when ChooseAnswer throws, the window stays drawn.
  DrawWindow(console.screen, window_specs::RestoreCover);
  return answer;
}

}  // namespace kest
