// Writes a synthetic equipment file: make_demo OUTPUT [UNITS [SEED]].
#include <iostream>
#include <string>
#include <vector>

#include "equipment/disk_file_system.h"
#include "tools/demo_command.h"

int main(int argc, char** argv) {
  kest::DiskFileSystem files;
  const std::vector<std::string> args(argv + 1, argv + argc);
  return kest::RunMakeDemo(files, args, std::cout, std::cerr);
}
