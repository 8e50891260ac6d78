// Local minutes against moments, in a time zone set for the test, and the
// texts of days, minutes and times of day.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/local_clock.h"

namespace {

using namespace qingchuan::core;

// Restores TZ after each test, because setenv changes it for the whole process and later tests
// would run in the last zone set. An empty saved_ means TZ was unset, which is not the same as set
// to an empty string.
class LocalClock : public testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    saved_ = tz ? std::optional<std::string>(tz) : std::nullopt;
  }
  void TearDown() override {
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
  }
  std::optional<std::string> saved_;
};

TEST_F(LocalClock, FollowsTheTimeZoneInForceAtEachCall) {
  const std::time_t moment = 1785895260;  // 2026-08-05 02:01 UTC
  // In Shanghai, at UTC+8, 02:01 UTC is 10:01 on the same day; in New York, at UTC-4 in August, it
  // is 22:01 the day before. Switching zones between calls would expose a zone remembered from the
  // first one.
  setenv("TZ", "Asia/Shanghai", 1);
  EXPECT_EQ(minute_text(local_minute_at(moment)), "2026-08-05T10:01");
  EXPECT_EQ(moment_of(*parse_minute("2026-08-05T10:01")), moment);
  setenv("TZ", "America/New_York", 1);
  EXPECT_EQ(minute_text(local_minute_at(moment)), "2026-08-04T22:01");
  EXPECT_EQ(moment_of(*parse_minute("2026-08-04T22:01")), moment);
}

TEST_F(LocalClock, Texts) {
  const struct {
    const char* text;
    bool valid;
  } clocks[] = {{"00:00", true}, {"23:59", true},  {"24:00", false}, {"7:30", false},
                {"07:3", false}, {"07-30", false}, {" 7:30", false}, {"", false}};
  for (const auto& c : clocks) {
    EXPECT_EQ(parse_clock(c.text).has_value(), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(clock_text(*parse_clock(c.text)), c.text);
    }
  }
  const struct {
    const char* text;
    bool valid;
  } minutes[] = {{"2026-08-05T10:01", true},  {"2028-02-29T00:00", true}, {"2026-02-29T00:00", false},
                 {"2026-08-05 10:01", false}, {"2026-8-05T10:01", false}, {"2026-08-05T10:01Z", false}};
  for (const auto& c : minutes) {
    EXPECT_EQ(parse_minute(c.text).has_value(), c.valid) << c.text;
    // Refused texts give an empty optional, which must not be dereferenced, so just the valid rows
    // are turned back into text.
    if (c.valid) {
      EXPECT_EQ(minute_text(*parse_minute(c.text)), c.text);
    }
  }
}

}  // namespace
