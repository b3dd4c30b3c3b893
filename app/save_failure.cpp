#include "app/save_failure.h"

#include <vector>

#include "equipment/rescue.h"
#include "screen/colour_roles.h"
#include "screen/command_key.h"
#include "screen/draw_window.h"
#include "text/escaped_text.h"
#include "text/fit_text.h"

namespace kest {

namespace {

/// The keys of the failure window.
constexpr KeyHint kFailureHints[] = {{.key = "w", .does = "write a copy"}, {.key = "other keys:", .does = "back"},
                                     kHelpHint};

}  // namespace

// Empty text still gives one empty line, and a `lineCount` of 0 or 1 gives a single line, because
// the last line is added after the loop whatever the limit.
std::vector<std::string> WrappedMessage(std::string_view text, std::size_t lineCount) {
  std::vector<std::string> lines;
  while (!text.empty() && lines.size() + 1 < lineCount && text.size() > kMessageWidth) {
    // The search starts at index 60, one past the last column, so a first line of exactly 60
    // characters stays whole when a blank follows it.
    std::size_t cut = text.rfind(' ', kMessageWidth);
    // A cut at index 0 would add an empty line, so a leading blank counts as none found and the
    // text is split inside a word at 60.
    if (cut == std::string_view::npos || cut == 0) cut = kMessageWidth;
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (text.starts_with(' ')) text.remove_prefix(1);
  }
  lines.push_back(FitKeepingEnd(text, kMessageWidth));
  return lines;
}

std::string FittedFileName(std::string_view fileName) {
  return FitKeepingEnd(ScreenTextOf(EscapedText(fileName)), kMessageWidth);
}

std::string CountedText(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

void DrawMessageRows(TextScreen& screen, std::span<const MessageRow> rows) {
  DrawWindow(screen, window_specs::MessageWindow);
  for (const MessageRow& line : rows) {
    screen.SetForeground(line.colour);
    screen.SetCursor(line.row, kMessageTextColumn);
    screen.Print(line.text);
  }
}

void DrawMessage(TextScreen& screen, const MessageLines& message) {
  std::vector<MessageRow> lines = {
      {.row = 22, .colour = colours::MessageText, .text = FitKeepingStart(ScreenTextOf(message.heading), kMessageWidth)},
      {.row = 24, .colour = colours::MessageFileName, .text = FittedFileName(message.fileName)},
      {.row = kMessageClosingRow, .colour = colours::MessageText,
       .text = FitKeepingStart(ScreenTextOf(message.closing), kMessageWidth)},
  };
  // The detail may take rows 26 and 27: reasons can be long.
  int row = 26;
  for (const std::string& part : WrappedMessage(ScreenTextOf(EscapedText(message.detail)), 2)) {
    lines.push_back({.row = row++, .colour = colours::MessageText, .text = FitKeepingStart(part, kMessageWidth)});
  }
  DrawMessageRows(screen, lines);
}

void ShowMessage(Console& console, const MessageLines& message) {
  DrawMessage(console.screen, message);
  WaitForAnyKey(console, FocusOn(window_specs::MessageWindow, kMessageClosingRow));
  DrawWindow(console.screen, window_specs::MessageCover);
}

void ShowSaveFailure(Console& console, Session& session, std::string_view failure) {
  const std::string& fileName = session.EquipmentFileName;
  // The failure names the file first; the window shows the name on its own line.
  std::string_view reason = failure;
  const std::string prefix = fileName + ": ";
  if (reason.starts_with(prefix)) reason.remove_prefix(prefix.size());
  DrawMessage(console.screen, {.heading = "Could not save the file",
                               .fileName = fileName,
                               .detail = std::string(reason),
                               .closing = "Your changes are kept. W writes them to a new copy."});
  // Whatever stops the save, the work can still leave the editor: W is read whole, as typed.
  const Key key = ReadWholeKey(console, FocusOn(window_specs::MessageWindow, kMessageClosingRow),
                               {.keyLine = kFailureHints, .help = std::span(kFailureHints).first(2)}, TypedHelp::F1);
  if (key.pasted || (key != Key::Ordinary('w') && key != Key::Ordinary('W'))) {
    DrawWindow(console.screen, window_specs::MessageCover);
    return;
  }
  const RescueResult copy =
      WriteRescue(*session.files, session.units, session.loaded, fileName, session.rescuePlaces);
  // A copy whose name may not outlast a power cut is not counted as holding the changes at the end.
  if (copy.written.Ok() && copy.folderSynced.Ok()) session.copiesWritten.push_back(copy.path);
  // A copy that lacks the file's bytes after the last record must say so: they are not in it.
  std::string detail =
      copy.trailingLeftOut > 0
          ? "The file was left as it was. The copy lacks the " + std::to_string(copy.trailingLeftOut) +
                " bytes after the last record: the file has changed since."
          : "The file was left as it was; the copy is offered when the file is next opened.";
  // The window has two lines for it: the cause goes last, where a long one keeps it.
  if (!copy.folderSynced.Ok()) {
    detail = "The file is as it was. A power cut may lose the copy: its folder could not be synced (" +
             WhatFailed(copy.folderSynced, copy.path) + ").";
  }
  ShowMessage(console, copy.written.Ok() ? MessageLines{.heading = "Your changes were written to a new copy",
                                                   .fileName = copy.path,
                                                   .detail = detail,
                                                   .closing = "Press any key."}
                                    : MessageLines{.heading = "Could not write a copy either",
                                                   .fileName = fileName,
                                                   .detail = WhatFailed(copy.written, fileName),
                                                   .closing = "Your changes are kept. Press any key."});
}

}  // namespace kest
