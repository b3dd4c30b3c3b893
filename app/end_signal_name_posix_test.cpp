/*
 * Checks through EndedEarlyNote that the number comes first and the system's description follows
 * in brackets.
 */
#include <gtest/gtest.h>

#include "app/run.h"

namespace kest {
namespace {

TEST(EndSignalName, TheSystemsNameBesideTheNumber) {
  EXPECT_EQ(EndedEarlyNote(15, ""), "kestedit: ended by signal 15 (Terminated)");
  EXPECT_EQ(EndedEarlyNote(1, ""), "kestedit: ended by signal 1 (Hangup)");
}

}  // namespace
}  // namespace kest
