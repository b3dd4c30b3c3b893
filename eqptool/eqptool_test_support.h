// The fixture of eqptool's tests: a scratch folder and a way to run the commands, on the disk or on other files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "eqptool/eqptool.h"
#include "equipment/disk_file_system.h"

namespace kest {

/// A scratch folder for one test, and eqptool's commands run with what they print kept.
class EqptoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A random name that nobody else made: create_directory is false for one that exists.
    std::random_device random;
    do {
      folder_ = (std::filesystem::temp_directory_path() / ("eqptool_test_" + std::to_string(random()))).string();
    } while (!std::filesystem::create_directory(folder_));
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  /// Runs eqptool on the disk with `args` and `input` on standard input, keeping what it printed.
  int Run(std::vector<std::string> args, const std::string& input = "") { return Run(disk_, std::move(args), input); }
  /// The same on `files`.
  int Run(FileSystem& files, std::vector<std::string> args, const std::string& input = "") {
    out_.str("");
    err_.str("");
    std::istringstream in(input);
    return RunEqptool(files, args, in, out_, err_);
  }

  DiskFileSystem disk_;
  std::string folder_;
  std::ostringstream out_;
  std::ostringstream err_;
};

}  // namespace kest
