#include <csignal>

#include "app/run.h"

namespace kest {

// The Windows console backend turns its control events into these signals.
std::string EndSignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "Ctrl+C";
    case SIGBREAK:
      return "Ctrl+Break";
    case SIGTERM:
      return "closing the console window";
    default:
      return "signal " + std::to_string(signal);
  }
}

}  // namespace kest
