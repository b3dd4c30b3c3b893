/*
 * Gives a signal's number, followed by the system's description when strsignal returns one.
 */
#include <cstring>

#include "app/run.h"

namespace kest {

std::string EndSignalName(int signal) {
  const char* name = strsignal(signal);
  return "signal " + std::to_string(signal) + (name ? " (" + std::string(name) + ")" : "");
}

}  // namespace kest
