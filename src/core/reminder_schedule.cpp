/*
 * Splits a local minute into its day and its offset from that day's midnight, and answers
 * scheduling questions by comparing that offset with the alarms' times. alarm_at is the rule that
 * settles who owns a shared minute, and missed_alarms asks it again for its candidates. next_due
 * and missed_alarms skip what the caller's AnnouncedMinutes holds and leave it unchanged.
 */
#include "core/reminder_schedule.h"

#include <algorithm>

namespace qingchuan::core {

namespace {

using std::chrono::days;
using std::chrono::minutes;

// A week and a day covers every repeat rule: weekday and weekend alarms recur
// weekly, daily and once alarms daily.
constexpr int kDaysAhead = 8;

LocalDay day_of(LocalMinute minute) { return std::chrono::floor<days>(minute); }

}  // namespace

bool AnnouncedMinutes::has(LocalMinute minute) const {
  return day_of(minute) == day_ && minutes_.contains(minute - day_);
}

void AnnouncedMinutes::add(LocalMinute minute) {
  // One day is remembered at a time, so a minute of another day, even an earlier one, empties the
  // set first.
  if (day_of(minute) != day_) {
    day_ = day_of(minute);
    minutes_.clear();
  }
  minutes_.insert(minute - day_);
}

bool is_due_on(const Alarm& alarm, LocalDay day) {
  const auto weekday = std::chrono::weekday{day};
  const bool weekend = weekday == std::chrono::Saturday || weekday == std::chrono::Sunday;
  switch (alarm.repeat) {
    case Repeat::kWeekday: return !weekend;
    case Repeat::kWeekend: return weekend;
    case Repeat::kDaily:
    case Repeat::kOnce: return true;
  }
  return true;
}

std::optional<std::size_t> alarm_at(std::span<const Alarm> alarms, LocalMinute minute) {
  const LocalDay day = day_of(minute);
  for (std::size_t i = 0; i < alarms.size(); ++i) {
    if (alarms[i].at == minute - day && is_due_on(alarms[i], day)) return i;
  }
  return std::nullopt;
}

std::optional<LocalMinute> next_due(std::span<const Alarm> alarms, LocalMinute now, const AnnouncedMinutes& announced) {
  const LocalDay today = day_of(now);
  for (int ahead = 0; ahead < kDaysAhead; ++ahead) {
    const LocalDay day = today + days{ahead};
    std::optional<LocalMinute> first;
    for (const auto& alarm : alarms) {
      const LocalMinute minute = day + alarm.at;
      if (minute <= now || announced.has(minute) || !is_due_on(alarm, day)) continue;
      if (!first || minute < *first) first = minute;
    }
    if (first) return first;
  }
  return std::nullopt;
}

std::vector<MissedAlarm> missed_alarms(std::span<const Alarm> alarms, std::optional<LocalMinute> last_checked,
                                       LocalMinute now, const AnnouncedMinutes& announced) {
  std::vector<MissedAlarm> missed;
  if (!last_checked) return missed;
  const LocalDay today = day_of(now);
  // The comparison below is strict, so starting from yesterday's 23:59 lets an alarm at 00:00
  // count. A last check later than now leaves no minute between the two.
  const LocalMinute after = std::max(*last_checked, LocalMinute{today} - minutes{1});
  for (std::size_t i = 0; i < alarms.size(); ++i) {
    const LocalMinute minute = today + alarms[i].at;
    if (minute <= after || minute >= now || announced.has(minute)) continue;
    // Of two alarms sharing a minute only the first due one gets its own index back; an alarm not
    // due today never does.
    if (alarm_at(alarms, minute) == i) missed.push_back({i, minute});
  }
  std::ranges::sort(missed, {}, &MissedAlarm::minute);
  return missed;
}

}  // namespace qingchuan::core
