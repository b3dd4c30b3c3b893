/*
 * Checks that start-up refuses an equipment file whose permission bits deny reading, with status 1
 * and the system's own reason on the error stream.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "app/startup.h"
#include "app/app_test_support.h"

namespace kest {
namespace {

TEST(StartUpOnPosix, UnreadableFileIsRefusedWithTheSystemsReason) {
  // Permission bits do not stop root, so the mode of 0 set below would not make the open fail.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempFolder folder;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());
  WriteFileBytes("LOCKED.EQP", MakeEquipmentFile({.unitCount = 420}));
  ::chmod("LOCKED.EQP", 0);
  Session session;
  std::ostringstream out, err;
  EXPECT_EQ(StartUp(std::vector<std::string>{"locked"}, session, out, err).exitStatus, 1);
  EXPECT_EQ(err.str(), "kestedit: LOCKED.EQP: Permission denied\n");
  std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace kest
