#include <ctime>

#include "app/restore_window.h"

namespace kest {

std::string LocalDateTime(std::int64_t nanoseconds) {
  // The file system counts from 1601, the C library from 1970.
  constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
  const std::time_t seconds = static_cast<std::time_t>(nanoseconds / 1'000'000'000 - kSecondsFrom1601To1970);
  std::tm parts{};
  if (localtime_s(&parts, &seconds) != 0) return "at an unknown time";
  char text[32];
  return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts));
}

}  // namespace kest
