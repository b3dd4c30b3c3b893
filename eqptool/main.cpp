// eqptool's entry point: the command line in, the exit status out.
#include <cerrno>
#include <iostream>
#include <string>
#include <vector>

#include "eqptool/eqptool.h"
#include "eqptool/standard_streams.h"
#include "equipment/disk_file_system.h"

int main(int argc, char** argv) {
  kest::UseStandardStreamsForBytes();
  const std::vector<std::string> args(argv + 1, argv + argc);
  kest::DiskFileSystem files;
  int status = kest::RunEqptool(files, args, std::cin, std::cout, std::cerr);
  // A full disk or a closed pipe on standard output must not pass for success.
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "eqptool: standard output: " << kest::SystemReason(errno) << '\n';
    status = kest::kExitError;
  }
  return status;
}
