/*
 * Drops the fraction of a second by integer division and formats the local time; a failed
 * conversion gives fixed text instead.
 */
#include <ctime>

#include "eqptool/local_time.h"

namespace kest {

std::string LocalTimeText(std::int64_t nanoseconds) {
  const std::time_t seconds = static_cast<std::time_t>(nanoseconds / 1'000'000'000);
  std::tm parts{};
  char text[32];
  if (localtime_r(&seconds, &parts) == nullptr) return "an unknown time";
  return {text, std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts)};
}

}  // namespace kest
