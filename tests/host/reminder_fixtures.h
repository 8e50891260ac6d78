// Minutes of August 2026 and alarms for the reminder tables. 2026-08-03 is a
// Monday, 08-08 a Saturday.
#pragma once

#include "core/reminder_schedule.h"

namespace qingchuan::core::fixtures {

inline LocalMinute at(unsigned day, int hour, int minute) {
  return LocalDay{std::chrono::year{2026} / 8 / day} + std::chrono::hours{hour} + std::chrono::minutes{minute};
}

inline Alarm alarm(const char* time, const char* content, Repeat repeat = Repeat::kDaily) {
  return {*parse_clock(time), content, repeat};
}

}  // namespace qingchuan::core::fixtures
