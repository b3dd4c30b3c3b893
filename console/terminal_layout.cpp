#include "console/terminal_layout.h"

#include <algorithm>

#include "console/text_screen.h"

namespace kest {

TerminalLayout LayoutFor(int lines, int columns) {
  if (lines < TextScreen::kRows || columns < TextScreen::kColumns) return {.tooSmall = true};
  return {.top = (lines - TextScreen::kRows) / 2, .left = (columns - TextScreen::kColumns) / 2};
}

std::vector<NoteLine> SizeNote(int lines, int columns) {
  const std::string texts[] = {
      "kestedit needs a terminal of at least " + std::to_string(TextScreen::kColumns) + " x " +
          std::to_string(TextScreen::kRows),
      "this one is " + std::to_string(columns) + " x " + std::to_string(lines),
      "enlarge it to continue",
  };
  const int count = static_cast<int>(std::size(texts));
  const int top = std::max(0, (lines - count) / 2);
  std::vector<NoteLine> note;
  for (int i = 0; i < count; ++i) {
    const int length = static_cast<int>(texts[i].size());
    note.push_back({.line = top + i, .column = std::max(0, (columns - length) / 2), .text = texts[i]});
  }
  return note;
}

}  // namespace kest
