/*
 * Draws message windows on a bare TextScreen, with no console or keys, and reads the rows back to
 * check how long or unprintable text is fitted.
 */
#include "app/save_failure.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

/// Row `row` of the message window's text, blanks at its end dropped.
std::string Row(const TextScreen& screen, int row) {
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is empty.
  std::string text = screen.TextAt(row, 11, 60);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(SaveFailureWindow, ALongReasonKeepsItsCauseAndNamesAreEscaped) {
  struct Case {
    const char* what;
    std::string fileName;
    std::string detail;
    std::string name;    // row 24
    std::string first;   // row 26
    std::string second;  // row 27
  };
  // The folder has 72 characters and the whole path 81. A fitted line is "..." and the last 57
  // characters, so the expected name starts at index 72 + 9 - 57 = 24.
  const std::string folder = "/" + std::string(70, 'f') + "/";
  const Case cases[] = {
      {.what = "short", .fileName = "/g/UNITS.EQP", .detail = "Permission denied", .name = "/g/UNITS.EQP",
       .first = "Permission denied", .second = ""},
      {.what = "a long path before the cause", .fileName = folder + "UNITS.EQP",
       .detail = "cannot write the rollback copy " + folder + "UNITS.EQP.rollback: File name too long; nothing was written",
       .name = "..." + (folder + "UNITS.EQP").substr(folder.size() + 9 - 57),
       .first = "cannot write the rollback copy",
       .second = "...ITS.EQP.rollback: File name too long; nothing was written"},
      {.what = "controls in the name", .fileName = "/g/a\x1b[2J\n\x9b.EQP", .detail = "Permission denied",
       .name = "/g/a\\x1b[2J\\x0a\\x9b.EQP", .first = "Permission denied", .second = ""},
  };
  // Each case gets a fresh screen, so an empty row 27 cannot be confused with text left by the
  // case before.
  for (const Case& c : cases) {
    TextScreen screen;
    DrawMessage(screen, {.heading = "Could not save the file", .fileName = c.fileName, .detail = c.detail,
                         .closing = "Your changes are kept. Press any key."});
    EXPECT_EQ(Row(screen, 24), c.name) << c.what;
    EXPECT_EQ(Row(screen, 26), c.first) << c.what;
    EXPECT_EQ(Row(screen, 27), c.second) << c.what;
  }
}

}  // namespace
}  // namespace kest
