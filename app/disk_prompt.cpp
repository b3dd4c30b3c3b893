#include "app/disk_prompt.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "app/save_failure.h"
#include "screen/colour_roles.h"
#include "screen/command_key.h"
#include "screen/draw_window.h"

namespace kest {
namespace {

struct DiskChoice {
  DiskAnswer answer;
  std::string_view text;
  int column;
};
constexpr DiskChoice kDiskChoices[] = {
    {.answer = DiskAnswer::Merge, .text = "Merge", .column = 20},
    {.answer = DiskAnswer::Overwrite, .text = "Overwrite", .column = 34},
    {.answer = DiskAnswer::Cancel, .text = "Cancel", .column = 52},
};
constexpr int kChoiceRow = kMessageClosingRow;
constexpr int kChoiceCount = static_cast<int>(std::size(kDiskChoices));

/// What a key of the question does.
enum class DiskAction { Previous, Next, Answer, Cancel, Point };

constexpr auto kDiskKeys = KeysOf<DiskAction>({
    {.command = Command::Left, .action = DiskAction::Previous, .hint = {.key = "Left/Right", .does = "choose"}},
    {.command = Command::Right, .action = DiskAction::Next},
    {.command = Command::Enter, .action = DiskAction::Answer, .hint = {.key = "Enter", .does = "answer"}},
    {.command = Command::Escape, .action = DiskAction::Cancel, .hint = {.key = "Esc", .does = "cancel"}},
    {.command = Command::Click, .action = DiskAction::Point},
    {.command = Command::DoubleClick, .action = DiskAction::Point},
});

}  // namespace

DiskAnswer AskChangedOnDisk(Console& console, std::string_view fileName, int differingUnits) {
  TextScreen& screen = console.screen;
  DrawMessage(screen, {.heading = "Another program changed the file since it was loaded",
                       .fileName = std::string(fileName),
                       .detail = std::to_string(differingUnits) +
                                 (differingUnits == 1 ? " unit differs" : " units differ") +
                                 " on disk from what was loaded.",
                       .closing = ""});
  const FocusRows focus = FocusOn(window_specs::MessageWindow, kChoiceRow);
  int choice = 0;
  for (;;) {
    for (int i = 0; i < kChoiceCount; ++i) {
      screen.SetForeground(i == choice ? colours::Highlight : colours::Text);
      screen.SetCursor(kChoiceRow, kDiskChoices[i].column);
      screen.Print(kDiskChoices[i].text);
    }
    const ScreenKey<DiskAction>* key = ReadCommandKey(console, focus, kDiskKeys);
    if (key == nullptr) continue;  // the answers are shown again
    switch (key->action) {
      case DiskAction::Previous:
        choice = (choice + kChoiceCount - 1) % kChoiceCount;
        break;
      case DiskAction::Next:
        choice = (choice + 1) % kChoiceCount;
        break;
      case DiskAction::Point: {
        // A click on an answer takes it, as if it were highlighted and Enter pressed.
        const auto on = [&](const DiskChoice& c) { return PointsAt(console.mouse, kChoiceRow, c.column, c.text); };
        const auto clicked = std::ranges::find_if(kDiskChoices, on);
        if (clicked == std::end(kDiskChoices)) break;
        DrawWindow(screen, window_specs::MessageCover);
        return clicked->answer;
      }
      case DiskAction::Answer:
      case DiskAction::Cancel:
        DrawWindow(screen, window_specs::MessageCover);
        return key->action == DiskAction::Cancel ? DiskAnswer::Cancel : kDiskChoices[choice].answer;
    }
  }
}

}  // namespace kest
