#include "core/backup_retention.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace qingchuan::core {

namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

constexpr std::int64_t kDaySeconds = 24 * 60 * 60;
constexpr std::int64_t kKeptDays = 14;
constexpr std::int64_t kKeptWeeks = 8;
constexpr std::int64_t kKeptMonths = 12;

std::int64_t days_of(const BackupStamp& stamp) {
  const std::chrono::sys_days date =
      year(stamp.year) / month(static_cast<unsigned>(stamp.month)) / day(static_cast<unsigned>(stamp.day));
  return date.time_since_epoch().count();
}

// Local date and time counted as if every day had 24 hours; a clock change
// moves a backup by an hour at most, which the rule does not notice.
std::int64_t seconds_of(const BackupStamp& stamp) {
  return days_of(stamp) * kDaySeconds + stamp.hour * 3600 + stamp.minute * 60 + stamp.second;
}

// 1970-01-01 was a Thursday, so Monday-based weeks start three days earlier.
// Names start in 1970, so the count is never negative.
std::int64_t week_of(const BackupStamp& stamp) { return (days_of(stamp) + 3) / 7; }

std::int64_t month_of(const BackupStamp& stamp) { return std::int64_t{stamp.year} * 12 + stamp.month - 1; }

// The newest backup of each period that lies less than `count` periods back.
void keep_newest_per_period(std::span<const BackupStamp> backups, std::int64_t (*period_of)(const BackupStamp&),
                            std::int64_t current, std::int64_t count, std::vector<bool>& keep) {
  std::map<std::int64_t, std::size_t> newest;
  for (std::size_t i = 0; i < backups.size(); ++i) {
    const std::int64_t period = period_of(backups[i]);
    if (current - period >= count) continue;
    const auto [slot, added] = newest.try_emplace(period, i);
    if (!added && backups[slot->second] < backups[i]) slot->second = i;
  }
  for (const auto& [period, index] : newest) keep[index] = true;
}

}  // namespace

std::vector<bool> backups_to_keep(std::span<const BackupStamp> backups, const BackupStamp& now) {
  std::vector<bool> keep(backups.size(), false);
  if (backups.empty()) return keep;
  const std::int64_t now_seconds = seconds_of(now);
  for (std::size_t i = 0; i < backups.size(); ++i) {
    if (now_seconds - seconds_of(backups[i]) < kDaySeconds) keep[i] = true;
  }
  keep_newest_per_period(backups, days_of, days_of(now), kKeptDays, keep);
  keep_newest_per_period(backups, week_of, week_of(now), kKeptWeeks, keep);
  keep_newest_per_period(backups, month_of, month_of(now), kKeptMonths, keep);
  keep[static_cast<std::size_t>(std::ranges::max_element(backups) - backups.begin())] = true;
  return keep;
}

}  // namespace qingchuan::core
