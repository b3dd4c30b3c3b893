#include "app/save_failure.h"

#include "screen/colour_roles.h"
#include "screen/draw_window.h"
#include "text/fit_text.h"

namespace kest {
namespace {

/// Characters of text that fit on one line of the message window.
constexpr int kMessageWidth = 60;
constexpr int kTextColumn = 11;
constexpr KeyHint kMessageKeys[] = {{.key = "any key:", .does = "continue"}};

}  // namespace

void ShowSaveFailure(Console& console, std::string_view fileName, std::string_view failure) {
  // The failure names the file first; the window shows the name on its own line.
  std::string_view reason = failure;
  const std::string prefix = std::string(fileName) + ": ";
  if (reason.starts_with(prefix)) reason.remove_prefix(prefix.size());

  const struct {
    int row;
    int colour;
    std::string text;
  } lines[] = {
      {.row = 22, .colour = colours::MessageText, .text = "Could not save the file"},
      // A long path keeps its end, where the file's own name is.
      {.row = 24, .colour = colours::MessageFileName, .text = FitKeepingEnd(ScreenTextOf(fileName), kMessageWidth)},
      {.row = 26, .colour = colours::MessageText, .text = FitKeepingStart(ScreenTextOf(reason), kMessageWidth)},
      {.row = 28, .colour = colours::MessageText, .text = "Your changes are kept. Press any key."},
  };
  TextScreen& screen = console.screen;
  console.notes.Publish(FocusOn(windows::SaveFailureWindow, 28), kMessageKeys);
  DrawWindow(screen, windows::SaveFailureWindow);
  for (const auto& line : lines) {
    screen.SetForeground(line.colour);
    screen.SetCursor(line.row, kTextColumn);
    screen.Print(line.text);
  }
  console.keyboard.WaitKey();
  DrawWindow(screen, windows::SaveFailureCover);
}

}  // namespace kest
