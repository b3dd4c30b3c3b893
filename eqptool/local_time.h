// A time from the file system as the user's clock shows it.
#pragma once

#include <cstdint>
#include <string>

namespace kest {

/// `nanoseconds` of the file system's clock as the local date and time, "2027-01-03 19:22:10".
[[nodiscard]] std::string LocalTimeText(std::int64_t nanoseconds);

}  // namespace kest
