// The real eqptool binary through a POSIX shell: pipes, a full device, exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "eqptool/eqptool.h"
#include "tools/demo_file.h"

namespace kest {
namespace {

/// Runs the real binary through the shell; returns its exit status.
int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(EqptoolBinary, TheBinaryPipesAndExits) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("eqptool_posix_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto Path = [&](const char* name) { return (folder / name).string(); };
  WriteFileBytes(Path("A.EQP"), MakeEquipmentFile({.unitCount = 20}));
  const std::string tool = EQPTOOL_BINARY;
  EXPECT_EQ(Shell(tool + " export " + Path("A.EQP") + " > " + Path("a.csv")), kExitOk);
  EXPECT_EQ(Shell(tool + " import " + Path("A.EQP") + ' ' + Path("a.csv") + " > /dev/null"), kExitOk);
  EXPECT_EQ(Shell(tool + " diff " + Path("A.EQP") + ' ' + Path("A.EQP")), kExitOk);
  EXPECT_EQ(Shell(tool + " export " + Path("A.EQP") + " > /dev/full 2> /dev/null"), kExitError);
  EXPECT_EQ(Shell(tool + " 2> /dev/null"), kExitError);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kest
