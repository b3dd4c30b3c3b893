// The file layer against what only POSIX systems have: a full device and FIFOs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "equipment/equipment_file.h"
#include "tools/demo_file.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

class EquipmentFilePosixTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kest_eqp_posix_" + std::to_string(::getpid()) + "_" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  fs::path folder_;
};

TEST_F(EquipmentFilePosixTest, SaveReportsAWriteFailure) {
  const std::string path = Path("FULL.EQP");
  WriteFileBytes(path, MakeEquipmentFile({.unitCount = 2}));
  const FileCheck check = CheckEquipmentFile(path);
  ASSERT_EQ(check.outcome, FileCheck::Outcome::Ok);
  UnitTable table = CreateUnitTable(check.recordCount);
  LoadUnits(table, path);
  fs::remove(path);
  fs::create_symlink("/dev/full", path);
  int modified = 1;
  try {
    SaveUnits(table, path, modified);
    FAIL() << "save onto a full device succeeded";
  } catch (const FileError& error) {
    EXPECT_EQ(std::string(error.what()), path + ": " + SystemReason(ENOSPC));
  }
  EXPECT_EQ(modified, 1);
}

TEST_F(EquipmentFilePosixTest, CheckRefusesAFifoWithoutWaitingForAWriter) {
  const std::string fifo = Path("PIPE.EQP");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const FileCheck pipe = CheckEquipmentFile(fifo);
  EXPECT_EQ(pipe.outcome, FileCheck::Outcome::Refused);
  EXPECT_EQ(pipe.message, fifo + ": not a regular file");
}

}  // namespace
}  // namespace kest
