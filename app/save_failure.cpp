#include "app/save_failure.h"

#include <cstdint>

#include "console/cp437.h"
#include "screen/draw_window.h"

namespace kest {
namespace {

// clang-format off
/// Drawn like the prompts, wide enough for a long file name.
constexpr WindowSpec kFailureWindow{.fill = ' ', .shadow = 1, .style = 2, .foreground = 15, .frameBackground = 0, .insideBackground = 12, .top = 20, .left = 8, .bottom = 30, .right = 73};
/// The window and its shadow, in the list's red.
constexpr WindowSpec kFailureCover {.fill = ' ', .shadow = 0, .style = 0, .foreground = 15, .frameBackground = 4, .insideBackground = 4,  .top = 20, .left = 8, .bottom = 31, .right = 74};
// clang-format on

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

/// Decodes one UTF-8 character at `i`, moving `i` past it; a broken sequence gives U+FFFD.
char32_t NextCharacter(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  if (lead < 0xC0 || lead >= 0xF8) return 0xFFFD;
  const int length = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  char32_t character = lead & (0x3F >> length);
  for (int k = 0; k < length; ++k) {
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
    character = (character << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return character;
}

}  // namespace

std::string ScreenTextOf(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t character = NextCharacter(text, i);
    const auto code = character < 32 || character == 127 ? std::nullopt : UnicodeToCp437(character);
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
  DrawWindow(screen, kFailureWindow);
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
  DrawWindow(screen, kFailureCover);
}

}  // namespace kest
