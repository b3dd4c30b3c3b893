#include "app/save_failure.h"

#include <cstdint>

#include "console/cp437.h"
#include "screen/draw_window.h"

namespace kest {
namespace {

/// The lines of the message.
struct MessageLine {
  int row;
  int colour;
  enum class Text { Heading, FileName, Reason, Footing } text;
};
constexpr MessageLine kMessageLines[] = {
    {.row = 22, .colour = 15, .text = MessageLine::Text::Heading},
    {.row = 24, .colour = 14, .text = MessageLine::Text::FileName},
    {.row = 26, .colour = 15, .text = MessageLine::Text::Reason},
    {.row = 28, .colour = 15, .text = MessageLine::Text::Footing},
};
constexpr int kTextColumn = 11;

}  // namespace

std::string ScreenTextOf(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    const std::optional<char32_t> character = NextUtf8Character(text, i);
    const auto code = !character || *character < 32 || *character == 127 ? std::nullopt : UnicodeToCp437(*character);
    shown += code ? static_cast<char>(*code) : '?';
  }
  return shown;
}

std::string FitKeepingEnd(std::string_view text, int width) {
  if (static_cast<int>(text.size()) <= width) return std::string(text);
  return "..." + std::string(text.substr(text.size() - static_cast<std::size_t>(width - 3)));
}

std::string FitKeepingStart(std::string_view text, int width) {
  if (static_cast<int>(text.size()) <= width) return std::string(text);
  return std::string(text.substr(0, static_cast<std::size_t>(width - 3))) + "...";
}

void ShowSaveFailure(Console& console, std::string_view fileName, std::string_view failure) {
  // The failure names the file first; the window shows the name on its own line.
  std::string_view reason = failure;
  const std::string prefix = std::string(fileName) + ": ";
  if (reason.starts_with(prefix)) reason.remove_prefix(prefix.size());

  TextScreen& screen = console.screen;
  DrawWindow(screen, windows::SaveFailureWindow);
  for (const MessageLine& line : kMessageLines) {
    std::string text;
    switch (line.text) {
      case MessageLine::Text::Heading:
        text = "Could not save the file";
        break;
      case MessageLine::Text::FileName:
        // A long path keeps its end, where the file's own name is.
        text = FitKeepingEnd(ScreenTextOf(fileName), kMessageWidth);
        break;
      case MessageLine::Text::Reason:
        text = FitKeepingStart(ScreenTextOf(reason), kMessageWidth);
        break;
      case MessageLine::Text::Footing:
        text = "Your changes are kept. Press any key.";
        break;
    }
    screen.SetForeground(line.colour);
    screen.SetCursor(line.row, kTextColumn);
    screen.Print(text);
  }
  console.keyboard.WaitKey();
  DrawWindow(screen, windows::SaveFailureCover);
}

}  // namespace kest
