#include "app/leave_prompts.h"

#include <optional>

#include "app/save_session.h"
#include "screen/command_key.h"
#include "screen/colour_roles.h"
#include "screen/draw_window.h"

namespace kest {
namespace {

/// The question line; "Really quit?" covers "Save changes" exactly.
constexpr int kQuestionRow = 24;
constexpr int kQuestionColumn = 35;

/// The answers, in the order of `PromptChoice`.
struct PromptAnswer {
  PromptChoice choice;
  std::string_view text;
  int row;
  int column;
};
constexpr PromptAnswer kPromptAnswers[] = {
    {.choice = PromptChoice::Yes, .text = "Yes", .row = 27, .column = 37},
    {.choice = PromptChoice::No, .text = "No", .row = 27, .column = 43},
};

/// What a key of the prompts does.
enum class PromptAction { Switch, Answer, Back, Point, Yes, No };

constexpr auto kPromptKeys = KeysOf<PromptAction>({
    {.command = Command::AnswerYes, .action = PromptAction::Yes, .hint = {.key = "y/n", .does = "Yes/No"}},
    {.command = Command::AnswerNo, .action = PromptAction::No},
    {.command = Command::Left, .action = PromptAction::Switch, .hint = {.key = "Left/Right", .does = "Yes or No"}},
    {.command = Command::Right, .action = PromptAction::Switch},
    {.command = Command::Enter, .action = PromptAction::Answer, .hint = {.key = "Enter", .does = "answer"}},
    {.command = Command::Escape, .action = PromptAction::Back, .hint = {.key = "Esc", .does = "back"}},
    {.command = Command::Click, .action = PromptAction::Point},
    {.command = Command::DoubleClick, .action = PromptAction::Point},
});

/// The answers' letters, either case: here a typed "n" answers No, it does not find again.
constexpr auto kPromptLetters = EitherCase({
    {'y', Command::AnswerYes},
    {'n', Command::AnswerNo},
});

/// The answer that the mouse event `mouse` points at, if any.
std::optional<PromptChoice> AnswerAt(const Key& mouse) {
  for (const PromptAnswer& answer : kPromptAnswers) {
    if (PointsAt(mouse, answer.row, answer.column, answer.text)) return answer.choice;
  }
  return std::nullopt;
}

Answer AnswerOf(PromptChoice choice) { return choice == PromptChoice::Yes ? Answer::Yes : Answer::No; }

}  // namespace

Answer AskPrompt(Console& console, std::string_view question, PromptChoice& choice) {
  TextScreen& screen = console.screen;
  const FocusRows focus = FocusOn(window_specs::PromptWindow, kPromptAnswers[0].row);
  screen.SetColours(colours::Text, LightRed);  // shows as red: the high bit of a background is dropped
  screen.SetCursor(kQuestionRow, kQuestionColumn);
  screen.Print(question);
  for (;;) {
    for (const PromptAnswer& answer : kPromptAnswers) {
      screen.SetForeground(answer.choice == choice ? colours::Highlight : colours::Text);
      screen.SetCursor(answer.row, answer.column);
      screen.Print(answer.text);
    }
    // A click that misses both answers is passed over like any key the prompt does not take.
    const ScreenKey<PromptAction>* key = nullptr;
    std::optional<PromptChoice> clicked;
    do {
      key = &ReadTakenKey(console, focus, kPromptKeys, kPromptLetters);
      clicked = AnswerAt(console.mouse);
    } while (key->action == PromptAction::Point && !clicked);
    switch (key->action) {
      case PromptAction::Switch:
        // Either key switches, whichever answer is highlighted.
        choice = choice == PromptChoice::Yes ? PromptChoice::No : PromptChoice::Yes;
        break;
      case PromptAction::Back:
        return Answer::Escape;
      case PromptAction::Point:
        // A click on an answer takes it, as if it were highlighted and Enter pressed.
        choice = *clicked;
        return AnswerOf(choice);
      case PromptAction::Answer:
        return AnswerOf(choice);
      case PromptAction::Yes:
      case PromptAction::No:
        // A letter answers at once, and is the answer the prompt opens on next time.
        choice = key->action == PromptAction::Yes ? PromptChoice::Yes : PromptChoice::No;
        return AnswerOf(choice);
    }
  }
}

LeaveResult LeaveSequence(Console& console, Session& session) {
  TextScreen& screen = console.screen;
  if (HasUnsavedChanges(session.history)) {
    DrawWindow(screen, window_specs::PromptWindow);
    const Answer save = AskPrompt(console, "Save changes", session.SaveChoice);
    if (save == Answer::Escape) {
      DrawWindow(screen, window_specs::PromptCover);
      return LeaveResult::BackToList;
    }
    if (save == Answer::Yes) {
      // Back to the list with the changes still pending when the save did not happen, so nothing is lost.
      if (!SaveSession(console, session)) return LeaveResult::BackToList;
    }
  }
  // After declining to save, the quit question goes into the window still open.
  if (!HasUnsavedChanges(session.history)) DrawWindow(screen, window_specs::PromptWindow);
  if (AskPrompt(console, "Really quit?", session.QuitChoice) == Answer::Yes) return LeaveResult::Quit;
  DrawWindow(screen, window_specs::PromptCover);
  return LeaveResult::BackToList;
}

}  // namespace kest
