/*
 * Checks LocalDateTime under time zones set through TZ, then puts the process's own zone back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "app/restore_window.h"

namespace kest {
namespace {

TEST(LocalDateTime, IsTheDateAndTimeWhereTheUserIs) {
  const char* const was = std::getenv("TZ");
  // Copied, since the setenv calls below may overwrite what getenv points to.
  const std::string saved = was != nullptr ? was : "";
  const struct {
    const char* zone;
    std::int64_t nanoseconds;
    const char* shown;
  } cases[] = {
      {"UTC0", 0, "1970-01-01 00:00:00"},
      {"UTC0", 1'798'191'067'999'999'999, "2026-12-25 09:31:07"},
      {"EST5", 1'798'191'067'000'000'000, "2026-12-25 04:31:07"},
  };
  for (const auto& c : cases) {
    setenv("TZ", c.zone, 1);
    // localtime_r need not reread TZ by itself.
    tzset();
    EXPECT_EQ(LocalDateTime(c.nanoseconds), c.shown) << c.zone << " " << c.nanoseconds;
  }
  // An unset TZ is removed again, as an empty one means something else.
  if (was != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
}  // namespace kest
