// eqptool's entry point: the command line in, the exit status out.
#include <cerrno>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "eqptool/eqptool.h"
#include "eqptool/message_text.h"
#include "eqptool/standard_streams.h"
#include "equipment/disk_file_system.h"

int main(int argc, char** argv) {
  kest::UseStandardStreamsForBytes();
  const std::vector<std::string> args(argv + 1, argv + argc);
  kest::DiskFileSystem files;
  int status = kest::kExitError;
  try {
    status = kest::RunEqptool(files, args, std::cin, std::cout, std::cerr);
  } catch (const std::exception& error) {
    // Only what no code foresees comes here (memory run out): every file failure is reported where it happens.
    std::string command;
    for (const std::string& arg : args) command += (command.empty() ? "" : " ") + arg;
    kest::ReportFailure(std::cerr, command + ": " + error.what());
  }
  // A full disk or a closed pipe on standard output must not pass for success.
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "eqptool: standard output: " << kest::SystemReason(errno) << '\n';
    status = kest::kExitError;
  }
  return status;
}
