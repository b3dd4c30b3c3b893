// The message windows of saving: why a save failed (the changes stay in
// memory and the user goes back to the list to fix the cause or leave without
// saving), what a save did beyond the ordinary, and rescue copies found at start;
// the question after another program changed the file is asked in one too.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/session.h"
#include "console/console.h"

namespace kest {

/// The four lines of a message window; the file name is shown with its end kept.
struct MessageLines {
  std::string heading;
  std::string fileName;
  std::string detail;
  std::string closing;
};

/// The row of a message window's closing line, where its keys are.
inline constexpr int kMessageClosingRow = 28;

/// Where a message window's lines start, and how many characters fit on one.
inline constexpr int kMessageTextColumn = 11;
inline constexpr int kMessageWidth = 60;

/// `text` in lines of at most kMessageWidth, broken at blanks where it can be. When it
/// needs more than `lineCount`, the last line keeps the end, where a reason gives its cause.
[[nodiscard]] std::vector<std::string> WrappedMessage(std::string_view text, std::size_t lineCount);

/// A file's name as a message window shows it on one line: escaped, and a long one keeps its end,
/// where the file's own name is.
[[nodiscard]] std::string FittedFileName(std::string_view fileName);

/// `count` and the words for that many: "1 unit differs", "3 units differ".
[[nodiscard]] std::string CountedText(std::size_t count, std::string_view one, std::string_view many);

/// One line of a message window: where it stands, in which colour.
struct MessageRow {
  int row;
  int colour;
  std::string text;
};

/// Draws a message window with `rows` in it, each at kMessageTextColumn.
void DrawMessageRows(TextScreen& screen, std::span<const MessageRow> rows);

/// Draws a message window with its lines over the list; the keys are the caller's.
void DrawMessage(TextScreen& screen, const MessageLines& message);

/// Shows a message window over the list, waits for any key and covers it with the list's red.
void ShowMessage(Console& console, const MessageLines& lines);

/// Shows why saving the session's file failed (`failure` is "FILE: reason") and waits:
/// W writes the changes to a new rescue copy and says where, any other key goes back
/// to the list with the changes still pending. Covered with the list's red.
void ShowSaveFailure(Console& console, Session& session, std::string_view failure);

}  // namespace kest
