#include "app/disk_prompt.h"

#include <cstdint>
#include <string>

#include "screen/colour_roles.h"
#include "screen/command_key.h"
#include "screen/draw_window.h"
#include "text/fit_text.h"

namespace kest {
namespace {

constexpr int kTextColumn = 11;
constexpr int kMessageWidth = 60;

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
constexpr int kChoiceRow = 28;
constexpr int kChoiceCount = static_cast<int>(std::size(kDiskChoices));

}  // namespace

DiskAnswer AskChangedOnDisk(Console& console, std::string_view fileName, int differingUnits) {
  TextScreen& screen = console.screen;
  DrawWindow(screen, windows::SaveFailureWindow);
  const std::string count = std::to_string(differingUnits) + (differingUnits == 1 ? " unit differs" : " units differ");
  const struct {
    int row;
    int colour;
    std::string text;
  } lines[] = {
      {.row = 22, .colour = colours::MessageText, .text = "Another program changed the file since it was loaded"},
      {.row = 24, .colour = colours::MessageFileName, .text = FitKeepingEnd(ScreenTextOf(fileName), kMessageWidth)},
      {.row = 26, .colour = colours::MessageText, .text = count + " on disk from what was loaded."},
  };
  for (const auto& line : lines) {
    screen.SetForeground(line.colour);
    screen.SetCursor(line.row, kTextColumn);
    screen.Print(line.text);
  }
  int choice = 0;
  for (;;) {
    for (int i = 0; i < kChoiceCount; ++i) {
      screen.SetForeground(i == choice ? colours::Highlight : colours::Text);
      screen.SetCursor(kChoiceRow, kDiskChoices[i].column);
      screen.Print(kDiskChoices[i].text);
    }
    const std::uint8_t command = ReadCommandKey(console.keyboard);
    if (command == command::Left) choice = (choice + kChoiceCount - 1) % kChoiceCount;
    if (command == command::Right) choice = (choice + 1) % kChoiceCount;
    if (command == command::Enter || command == command::Escape) {
      DrawWindow(screen, windows::SaveFailureCover);
      return command == command::Escape ? DiskAnswer::Cancel : kDiskChoices[choice].answer;
    }
  }
}

}  // namespace kest
