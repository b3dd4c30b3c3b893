// Writes a synthetic equipment file: make_demo OUTPUT [UNITS [SEED]].
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "tools/demo_file.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: make_demo OUTPUT.EQP [UNITS [SEED]]\n");
    return 2;
  }
  kest::DemoOptions options;
  if (argc >= 3) options.unitCount = std::atoi(argv[2]);
  if (argc >= 4) options.seed = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
  if (options.unitCount < 1 || options.unitCount > 32766) {
    std::fprintf(stderr, "make_demo: UNITS must be 1 to 32766\n");
    return 2;
  }
  try {
    kest::WriteFileBytes(argv[1], kest::MakeEquipmentFile(options));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_demo: %s\n", error.what());
    return 1;
  }
  return 0;
}
