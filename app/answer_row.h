// A row of answers in a window: Left and Right move the highlight round, Enter takes it, a click
// takes the answer under it, and a window's own keys may name an answer at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>

#include "console/console.h"
#include "screen/colour_roles.h"
#include "screen/command_key.h"

namespace kest {

/// One answer of the row as the window shows it.
template <class Answer>
struct AnswerChoice {
  Answer answer;
  std::string_view text;
  int column;
  int row = 0;  ///< 0: the row the whole row of answers is on; a second row of answers gives its own
};

/// What a key of an answer row does.
enum class AnswerStep { Previous, Next, Enter, Point, Take };

/// The action of an answer row's key; Take gives `answer` whatever is highlighted.
template <class Answer>
struct AnswerKey {
  AnswerStep step;
  Answer answer{};
};

/// The row `choice` is shown on, when the answers are on `row`.
template <class Answer>
[[nodiscard]] constexpr int RowOf(const AnswerChoice<Answer>& choice, int row) {
  return choice.row != 0 ? choice.row : row;
}

/// Shows `choices` on `row`, number `first` highlighted, and waits on `keys` (`own` first) for an
/// answer. Left and Right go through the answers in their order, whatever row each is on.
template <class Answer, std::size_t N>
[[nodiscard]] Answer ChooseAnswer(Console& console, FocusRows focus, int row,
                    std::type_identity_t<std::span<const AnswerChoice<Answer>>> choices,
                    const KeyTable<AnswerKey<Answer>, N>& keys, std::span<const OwnKey> own = {}, int first = 0) {
  TextScreen& screen = console.screen;
  const int count = static_cast<int>(choices.size());
  int choice = std::clamp(first, 0, count - 1);
  for (;;) {
    for (int i = 0; i < count; ++i) {
      const AnswerChoice<Answer>& shown = choices[static_cast<std::size_t>(i)];
      screen.SetForeground(i == choice ? colours::Highlight : colours::Text);
      screen.SetCursor(RowOf(shown, row), shown.column);
      screen.Print(shown.text);
    }
    const auto* key = ReadCommandKey(console, focus, keys, own);
    if (key == nullptr) continue;  // the answers are shown again
    switch (key->action.step) {
      case AnswerStep::Previous:
        choice = (choice + count - 1) % count;
        break;
      case AnswerStep::Next:
        choice = (choice + 1) % count;
        break;
      case AnswerStep::Point: {
        // A click on an answer takes it, as if it were highlighted and Enter pressed.
        const auto on = [&](const AnswerChoice<Answer>& c) {
          return PointsAt(console.mouse, RowOf(c, row), c.column, c.text);
        };
        if (const auto clicked = std::ranges::find_if(choices, on); clicked != choices.end()) return clicked->answer;
        break;
      }
      case AnswerStep::Enter:
        return choices[static_cast<std::size_t>(choice)].answer;
      case AnswerStep::Take:
        return key->action.answer;
    }
  }
}

}  // namespace kest
