#include <ctime>

#include "eqptool/local_time.h"

namespace kest {

std::string LocalTimeText(std::int64_t nanoseconds) {
  // The Windows file system counts from 1601, the C library from 1970.
  constexpr std::int64_t kFrom1601To1970 = 11'644'473'600;
  const std::time_t seconds = static_cast<std::time_t>(nanoseconds / 1'000'000'000 - kFrom1601To1970);
  std::tm parts{};
  char text[32];
  if (localtime_s(&parts, &seconds) != 0) return "an unknown time";
  return {text, std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts)};
}

}  // namespace kest
