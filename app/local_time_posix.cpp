/*
 * Formats nanoseconds counted from 1970 as local time, whole seconds only, with a fixed phrase if
 * conversion fails.
 */
#include <ctime>

#include "app/restore_window.h"

namespace kest {

std::string LocalDateTime(std::int64_t nanoseconds) {
  const std::time_t seconds = static_cast<std::time_t>(nanoseconds / 1'000'000'000);
  std::tm parts{};
  if (localtime_r(&seconds, &parts) == nullptr) return "at an unknown time";
  char text[32];
  // strftime returns the length written, 19 for a four-digit year.
  return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts));
}

}  // namespace kest
