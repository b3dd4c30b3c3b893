// eqptool against what only POSIX systems have: devices, modes, symbolic links
// and names with control characters, and the real binary through a shell.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "eqptool/eqptool_test_support.h"
#include "eqptool/local_time.h"
#include "tools/demo_file.h"

namespace kest {
namespace {

// POSIX writes TZ offsets with the sign reversed: "JST-9" lies nine hours east of UTC, so 09:31:07
// becomes 18:31:07. The half second in the input is dropped, not rounded up to :08.
TEST(LocalTimeText, IsTheUsersClock) {
  constexpr std::int64_t kChristmas = 1'798'191'067'500'000'000;  // 2026-12-25 09:31:07.5 UTC
  const char* const was = std::getenv("TZ");
  // The text is copied because setenv may overwrite or free what getenv's pointer leads to. After
  // the loop the pointer only tells whether TZ was set at all.
  const std::string saved = was != nullptr ? was : "";
  for (const auto& [zone, shown] : {std::pair{"UTC0", "2026-12-25 09:31:07"}, std::pair{"JST-9", "2026-12-25 18:31:07"}}) {
    setenv("TZ", zone, 1);
    // Makes the C library read TZ again; without it the second zone could still be shown with the
    // first one's offset.
    tzset();
    EXPECT_EQ(LocalTimeText(kChristmas), shown) << zone;
  }
  // The environment belongs to the whole process, so later tests would otherwise run in the last
  // zone. A variable that was unset is removed again, since an empty TZ does not mean the same as
  // none.
  was != nullptr ? setenv("TZ", saved.c_str(), 1) : unsetenv("TZ");
  tzset();
}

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
  // Writing a finished file over the target's name would put a regular file where the device was.
  // The type check after the run shows that /dev/null itself was written to.
  EXPECT_EQ(Run({"export", Path("A.EQP"), "-o", "/dev/null"}), kExitOk) << err_.str();
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST_F(EqptoolTest, ExportReplacesTheCsvWholeKeepingItsModeAndLinks) {
  const std::string bytes = MakeEquipmentFile({.unitCount = 3});
  WriteFileBytes(Path("A.EQP"), bytes);
  WriteFileBytes(Path("real.csv"), "old");
  // Mode 0640 differs from the 0644 or 0600 that new files commonly get, so a CSV put in place
  // without the old file's mode fails the permissions check below.
  ASSERT_EQ(::chmod(Path("real.csv").c_str(), 0640), 0);
  // The target is relative, so it is resolved from the link's own folder. Export has to reach
  // real.csv through the link and leave the link itself in place.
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
  // std::system returns a wait status with the exit code packed inside, and WEXITSTATUS means
  // something only when WIFEXITED holds. Exit codes run from 0 to 255, so -1 cannot be taken for
  // one.
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(EqptoolTest, TheBinaryPipesAndExits) {
  WriteFileBytes(Path("A.EQP"), MakeEquipmentFile({.unitCount = 20}));
  const std::string tool = EQPTOOL_BINARY;
  EXPECT_EQ(Shell(tool + " export " + Path("A.EQP") + " > " + Path("a.csv")), kExitOk);
  EXPECT_EQ(Shell(tool + " import " + Path("A.EQP") + ' ' + Path("a.csv") + " > /dev/null"), kExitOk);
  EXPECT_EQ(Shell(tool + " diff " + Path("A.EQP") + ' ' + Path("A.EQP")), kExitOk);
  // /dev/full can be opened but refuses data, and buffered output may meet that refusal only at
  // its last flush. The exit status is right only if the tool checks its output to the very end.
  EXPECT_EQ(Shell(tool + " export " + Path("A.EQP") + " > /dev/full 2> /dev/null"), kExitError);
  EXPECT_EQ(Shell(tool + " 2> /dev/null"), kExitError);
}

// In the earlier link test export writes through the link; here it must replace the link with a
// new file. What differs is the folder's mode 01777 and a target outside that folder.
TEST_F(EqptoolTest, ExportNeverFollowsALinkPlantedInAFolderOthersCanWrite) {
  const std::string bytes = MakeEquipmentFile({.unitCount = 3});
  WriteFileBytes(Path("A.EQP"), bytes);
  // A shared, sticky folder where another user left a link to one of the owner's files.
  const std::string shared = Path("shared");
  ASSERT_TRUE(std::filesystem::create_directory(shared));
  // The mode is set in a step of its own because the umask cuts the one create_directory gives.
  // 01777 is write access for everybody plus the sticky bit.
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  WriteFileBytes(Path("rc"), "the owner's settings");
  std::filesystem::create_symlink(Path("rc"), shared + "/units.csv");
  EXPECT_EQ(Run({"export", Path("A.EQP"), "-o", shared + "/units.csv"}), kExitOk) << err_.str();
  EXPECT_EQ(ReadFileBytes(Path("rc")), "the owner's settings");
  EXPECT_FALSE(std::filesystem::is_symlink(shared + "/units.csv"));
  EXPECT_EQ(ReadFileBytes(shared + "/units.csv").substr(0, 6), "index,");
  EXPECT_EQ(ReadFileBytes(Path("A.EQP")), bytes);
  // Only the CSV in the shared folder: no temporary file left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared), std::filesystem::directory_iterator()), 1);
}

TEST_F(EqptoolTest, MergeCopiesAHugeSparseTailInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
  GTEST_SKIP() << "the sanitizer reserves more address space than the limit allows";
#endif
#endif
  // OURS with 256 MiB of holes and a last byte after its records; BASE and THEIRS its records.
  const std::string records = MakeEquipmentFile({.unitCount = 9, .seed = 2});
  WriteFileBytes(Path("BASE.EQP"), records);
  WriteFileBytes(Path("THEIRS.EQP"), records);
  WriteFileBytes(Path("OURS.EQP"), records);
  constexpr off_t kSize = off_t{256} << 20;
  // Growing a file with truncate leaves a hole that reads as zeros and needs hardly any disk
  // space. One byte is left for the append below: 268,435,455 + 1 gives the 268,435,456 of kSize.
  ASSERT_EQ(::truncate(Path("OURS.EQP").c_str(), kSize - 1), 0);
  {
    std::ofstream end(Path("OURS.EQP"), std::ios::binary | std::ios::app);
    end << 'E';
  }
  // The real binary under an address-space limit well below the tail's size.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The limit is set in the child, so the test process keeps its own, and it stays in force across
  // exec. With 160 MiB of address space the 256 MiB tail can be neither read nor mapped whole.
  // execl returns only on failure; _exit then ends the child without the test program's exit
  // handlers, and 127 fails the status check below.
  if (child == 0) {
    const rlimit limit{.rlim_cur = rlim_t{160} << 20, .rlim_max = rlim_t{160} << 20};
    ::setrlimit(RLIMIT_AS, &limit);
    const std::string tool = EQPTOOL_BINARY;
    const std::string out = Path("OUT.EQP");
    ::execl(tool.c_str(), tool.c_str(), "merge", Path("BASE.EQP").c_str(), Path("OURS.EQP").c_str(),
            Path("THEIRS.EQP").c_str(), "-o", out.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), kExitOk);
  EXPECT_EQ(std::filesystem::file_size(Path("OUT.EQP")), static_cast<std::uintmax_t>(kSize));
  std::ifstream out(Path("OUT.EQP"), std::ios::binary);
  // Only the records and the last byte are read back, so the test itself never holds the tail in
  // memory.
  std::string head(records.size(), '\0');
  out.read(head.data(), static_cast<std::streamsize>(head.size()));
  EXPECT_TRUE(head == records);
  out.seekg(kSize - 1);
  EXPECT_EQ(out.get(), 'E');
}

TEST_F(EqptoolTest, UsageErrorsEscapeTheWordsTheyQuote) {
  struct Case {
    std::string_view word;
    std::string_view shown;
  };
  // A raw newline would split the one-line error, and 0xff and a lone 0x9b are not valid UTF-8.
  // The last literal is in two pieces because the hex escape would otherwise take the digits 31 as
  // its own.
  static constexpr Case kCases[] = {
      {.word = "a\x1b[2J", .shown = "a\\x1b[2J"},
      {.word = "two\nlines", .shown = "two\\x0alines"},
      {.word = "bad\xff", .shown = "bad\\xff"},
      {.word = "csi\x9b" "31m", .shown = "csi\\x9b31m"},
  };
  WriteFileBytes(Path("A.EQP"), MakeEquipmentFile({.unitCount = 2}));
  for (const Case& c : kCases) {
    // The same word is tried in two places that quote it: as the command, and as an argument of
    // set that lacks its equals sign.
    EXPECT_EQ(Run({std::string(c.word)}), kExitError) << c.shown;
    EXPECT_EQ(err_.str(), "eqptool: unknown command \"" + std::string(c.shown) + "\" (see \"eqptool --help\")\n");
    EXPECT_EQ(Run({"set", Path("A.EQP"), "1", std::string(c.word)}), kExitError) << c.shown;
    EXPECT_EQ(err_.str(),
              "eqptool: set: \"" + std::string(c.shown) + "\" is not FIELD=VALUE (see \"eqptool set --help\")\n");
  }
}

}  // namespace
}  // namespace kest
