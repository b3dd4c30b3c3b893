// The answer windows take each answer's letter, either case, at once, whatever is highlighted.
#include <gtest/gtest.h>

#include <optional>

#include "app/disk_prompt.h"
#include "app/leave_prompts.h"
#include "console/console_test_support.h"
#include "screen/draw_window.h"

namespace kest {
namespace {

// The highlighted answer starts as the opposite one in the first four cases, so a letter that
// merely confirmed the highlight would fail them; the last case gives the letter of the answer
// already highlighted.
TEST(AnswerLetters, YesNoTakesYAndNAtOnceAndOpensOnThatAnswerNextTime) {
  const struct {
    char letter;
    PromptChoice highlighted;
    Answer answer;
    PromptChoice kept;
  } cases[] = {
      {'y', PromptChoice::No, Answer::Yes, PromptChoice::Yes},
      {'Y', PromptChoice::No, Answer::Yes, PromptChoice::Yes},
      {'n', PromptChoice::Yes, Answer::No, PromptChoice::No},
      {'N', PromptChoice::Yes, Answer::No, PromptChoice::No},
      {'y', PromptChoice::Yes, Answer::Yes, PromptChoice::Yes},
  };
  for (const auto& c : cases) {
    // A fresh run for each case, so no key or screen content carries over to the next.
    ConsoleRun run;
    DrawWindow(run.screen, window_specs::PromptWindow);
    run.Type(std::string(1, c.letter));
    PromptChoice choice = c.highlighted;
    std::optional<Answer> answer;
    // One letter is the whole input: an AskPrompt that also waited for Enter would run out of keys
    // and fail here.
    ASSERT_TRUE(run.ReturnsBeforeKeysRunOut([&](Console& console) { answer = AskPrompt(console, "Really quit?", choice); }))
        << c.letter;
    EXPECT_EQ(answer, c.answer) << c.letter;
    // `choice` goes in as the highlight and comes back as the answer taken, which the next prompt
    // opens on.
    EXPECT_EQ(choice, c.kept) << c.letter;
  }
}

// The cases with Right first show that moving the highlight does not change what a letter takes.
TEST(AnswerLetters, ChangedOnDiskTakesEachAnswersFirstLetter) {
  const struct {
    const char* keys;  // > is Right, moving the highlight first
    DiskAnswer answer;
  } cases[] = {
      {"m", DiskAnswer::Merge},     {"M", DiskAnswer::Merge},  {">>M", DiskAnswer::Merge},
      {"o", DiskAnswer::Overwrite}, {"O", DiskAnswer::Overwrite},
      {"c", DiskAnswer::Cancel},    {"C", DiskAnswer::Cancel}, {">c", DiskAnswer::Cancel},
  };
  for (const auto& c : cases) {
    ConsoleRun run;
    run.Keys(c.keys);
    std::optional<DiskAnswer> answer;
    ASSERT_TRUE(run.ReturnsBeforeKeysRunOut([&](Console& console) { answer = AskChangedOnDisk(console, "U.EQP", 2); }))
        << c.keys;
    EXPECT_EQ(answer, c.answer) << c.keys;
  }
}

}  // namespace
}  // namespace kest
