/*
 * Checks how console signals are named in the note of an early end, with any further text appended
 * as given, and the status that goes with it.
 */
#include <gtest/gtest.h>

#include <csignal>

#include "app/run.h"

namespace kest {
namespace {

TEST(EndSignalName, TheConsolesEventsByTheirKeys) {
  EXPECT_EQ(EndedEarlyNote(SIGINT, ""), "kestedit: ended by Ctrl+C");
  EXPECT_EQ(EndedEarlyNote(SIGBREAK, "; unsaved changes were written to X.unsaved"),
            "kestedit: ended by Ctrl+Break; unsaved changes were written to X.unsaved");
  EXPECT_EQ(EndedEarlyNote(SIGTERM, ""), "kestedit: ended by closing the console window");
  // SIGBREAK is 21 on Windows, which makes the status 149.
  EXPECT_EQ(EndedEarlyStatus(SIGBREAK), 128 + 21);
}

}  // namespace
}  // namespace kest
