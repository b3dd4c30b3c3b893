// eqptool against what only POSIX systems have: devices, modes, symbolic links
// and names with control characters, and the real binary through a shell.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "eqptool/eqptool_test_support.h"
#include "tools/demo_file.h"

namespace kest {
namespace {

TEST_F(EqptoolTest, DevicesEndlessInputsAndControlCharactersInNames) {
  WriteFileBytes(Path("A.EQP"), MakeEquipmentFile({.unitCount = 10}));
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      // An endless input is stopped early instead of filling the memory.
      {{"import", Path("A.EQP"), "/dev/zero"}, "eqptool: /dev/zero:1: line longer than 1 MiB; not read\n"},
      // A device is written to, not replaced.
      {{"export", Path("A.EQP"), "-o", "/dev/full"}, "eqptool: /dev/full: No space left on device\n"},
      // A name with control characters in it is shown escaped.
      {{"export", Path("a\x1b[2Jb\x01")}, "eqptool: " + Path("a\\x1b[2Jb\\x01") + ": No such file or directory\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.args), kExitError) << c.error;
    EXPECT_EQ(err_.str(), c.error);
  }
  EXPECT_EQ(Run({"export", Path("A.EQP"), "-o", "/dev/null"}), kExitOk) << err_.str();
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST_F(EqptoolTest, ExportReplacesTheCsvWholeKeepingItsModeAndLinks) {
  const std::string bytes = MakeEquipmentFile({.unitCount = 3});
  WriteFileBytes(Path("A.EQP"), bytes);
  WriteFileBytes(Path("real.csv"), "old");
  ASSERT_EQ(::chmod(Path("real.csv").c_str(), 0640), 0);
  std::filesystem::create_symlink("real.csv", Path("link.csv"));
  EXPECT_EQ(Run({"export", Path("A.EQP"), "-o", Path("link.csv")}), kExitOk) << err_.str();
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.csv")));
  EXPECT_EQ(ReadFileBytes(Path("real.csv")).substr(0, 6), "index,");
  EXPECT_EQ(std::filesystem::status(Path("real.csv")).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  // Nothing but the three files: no temporary file is left beside the CSV.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 3);
}

/// Runs the real binary through the shell; returns its exit status.
int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(EqptoolTest, TheBinaryPipesAndExits) {
  WriteFileBytes(Path("A.EQP"), MakeEquipmentFile({.unitCount = 20}));
  const std::string tool = EQPTOOL_BINARY;
  EXPECT_EQ(Shell(tool + " export " + Path("A.EQP") + " > " + Path("a.csv")), kExitOk);
  EXPECT_EQ(Shell(tool + " import " + Path("A.EQP") + ' ' + Path("a.csv") + " > /dev/null"), kExitOk);
  EXPECT_EQ(Shell(tool + " diff " + Path("A.EQP") + ' ' + Path("A.EQP")), kExitOk);
  EXPECT_EQ(Shell(tool + " export " + Path("A.EQP") + " > /dev/full 2> /dev/null"), kExitError);
  EXPECT_EQ(Shell(tool + " 2> /dev/null"), kExitError);
}

}  // namespace
}  // namespace kest
