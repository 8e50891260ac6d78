// The retention rule over synthetic backups: a year of them, and the edges of
// each period.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "core/backup_retention.h"

namespace {

using namespace qingchuan::core;

std::set<std::string> kept_names(const std::vector<BackupStamp>& backups, const BackupStamp& now) {
  const auto keep = backups_to_keep(backups, now);
  std::set<std::string> names;
  for (std::size_t i = 0; i < backups.size(); ++i) {
    if (keep[i]) names.insert(backup_name(backups[i]));
  }
  return names;
}

BackupStamp at(int y, int mo, int d, int h = 12, int mi = 0, int s = 0, int sequence = 1) {
  return {y, mo, d, h, mi, s, sequence};
}

// Every six hours from 2025-07-01 00:00 to Wednesday 2026-08-05 12:00.
TEST(BackupRetention, AYearOfBackups) {
  using namespace std::chrono;
  std::vector<BackupStamp> backups;
  for (sys_days day = sys_days(year(2025) / 7 / 1); day <= sys_days(year(2026) / 8 / 5); day += days(1)) {
    const year_month_day date(day);
    for (int hour = 0; hour < 24; hour += 6) {
      const BackupStamp stamp = at(int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())), hour);
      if (stamp <= at(2026, 8, 5, 12)) backups.push_back(stamp);
    }
  }
  ASSERT_EQ(backups.size(), 1603u);
  const std::set<std::string> expected{
      // The newest of each month of the last 12 (September 2025 to August 2026).
      "qingchuan-backup-20250930-180000.json",
      "qingchuan-backup-20251031-180000.json",
      "qingchuan-backup-20251130-180000.json",
      "qingchuan-backup-20251231-180000.json",
      "qingchuan-backup-20260131-180000.json",
      "qingchuan-backup-20260228-180000.json",
      "qingchuan-backup-20260331-180000.json",
      "qingchuan-backup-20260430-180000.json",
      "qingchuan-backup-20260531-180000.json",
      "qingchuan-backup-20260630-180000.json",
      // The newest of each week of the last 8 (Sundays; this week's is today's).
      "qingchuan-backup-20260621-180000.json",
      "qingchuan-backup-20260628-180000.json",
      "qingchuan-backup-20260705-180000.json",
      "qingchuan-backup-20260712-180000.json",
      "qingchuan-backup-20260719-180000.json",
      // The newest of each day of the last 14 (23 July to today).
      "qingchuan-backup-20260723-180000.json",
      "qingchuan-backup-20260724-180000.json",
      "qingchuan-backup-20260725-180000.json",
      "qingchuan-backup-20260726-180000.json",
      "qingchuan-backup-20260727-180000.json",
      "qingchuan-backup-20260728-180000.json",
      "qingchuan-backup-20260729-180000.json",
      "qingchuan-backup-20260730-180000.json",
      "qingchuan-backup-20260731-180000.json",
      "qingchuan-backup-20260801-180000.json",
      "qingchuan-backup-20260802-180000.json",
      "qingchuan-backup-20260803-180000.json",
      // Every one of the last 24 hours (yesterday 12:00 is 24 hours old: gone).
      "qingchuan-backup-20260804-180000.json",
      "qingchuan-backup-20260805-000000.json",
      "qingchuan-backup-20260805-060000.json",
      "qingchuan-backup-20260805-120000.json",
  };
  EXPECT_EQ(kept_names(backups, at(2026, 8, 5, 12)), expected);
}

TEST(BackupRetention, Edges) {
  const struct {
    const char* name;
    std::vector<BackupStamp> backups;
    BackupStamp now;
    std::set<std::string> kept;
  } cases[] = {
      {"nothing", {}, at(2026, 8, 5), {}},
      {"the only backup stays however old",
       {at(2020, 1, 1)},
       at(2026, 8, 5),
       {"qingchuan-backup-20200101-120000.json"}},
      {"the newest of all stays when the clock has jumped years ahead",
       {at(2020, 1, 1), at(2020, 1, 2)},
       at(2026, 8, 5),
       {"qingchuan-backup-20200102-120000.json"}},
      {"23:59:59 old stays, 24 hours old goes unless newest of its day",
       {at(2026, 8, 4, 12, 0, 1), at(2026, 8, 4, 12, 0, 2), at(2026, 8, 4, 11, 59, 59), at(2026, 8, 4, 11, 0, 0)},
       at(2026, 8, 5, 12, 0, 0),
       {"qingchuan-backup-20260804-120001.json", "qingchuan-backup-20260804-120002.json"}},
      {"backups dated after now (the clock was set back) all stay",
       {at(2026, 9, 1, 8), at(2026, 9, 1, 9), at(2026, 8, 1, 8), at(2026, 8, 1, 9)},
       at(2026, 8, 5),
       {"qingchuan-backup-20260901-080000.json", "qingchuan-backup-20260901-090000.json",
        "qingchuan-backup-20260801-090000.json"}},
      {"within one second the later sequence is the newer",
       {at(2026, 7, 1, 9, 0, 0, 1), at(2026, 7, 1, 9, 0, 0, 2), at(2026, 7, 1, 9, 0, 0, 10)},
       at(2026, 8, 5),
       {"qingchuan-backup-20260701-090000-10.json"}},
      {"the 14th day back is kept, the 15th goes unless it is the newest of its week or month",
       // Wednesday 2026-08-05: 23 July is day 14, 22 July day 15 (Wednesday of
       // the week whose newest is the 26th).
       {at(2026, 7, 23, 8), at(2026, 7, 23, 9), at(2026, 7, 22, 8), at(2026, 7, 22, 9), at(2026, 7, 26, 9)},
       at(2026, 8, 5),
       {"qingchuan-backup-20260723-090000.json", "qingchuan-backup-20260726-090000.json"}},
      {"a week runs Monday to Sunday",
       // Outside the 14 days: Sunday 12 July ends one week, Monday 13 July
       // starts the next; each is the newest of its week.
       {at(2026, 7, 12, 23, 59, 59), at(2026, 7, 12, 8), at(2026, 7, 13, 0, 0, 0), at(2026, 7, 14, 0),
        at(2026, 7, 6, 0)},
       at(2026, 8, 5),
       {"qingchuan-backup-20260712-235959.json", "qingchuan-backup-20260714-000000.json"}},
      {"the 8th week back is kept, the 9th goes unless it is the newest of its month",
       // This week began Monday 3 August; the 8th week back began 15 June, the 9th 8 June.
       {at(2026, 6, 15, 8), at(2026, 6, 14, 8), at(2026, 6, 8, 8), at(2026, 6, 30, 8)},
       at(2026, 8, 5),
       {"qingchuan-backup-20260615-080000.json", "qingchuan-backup-20260630-080000.json"}},
      {"the 12th month back is kept, the 13th goes",
       {at(2025, 9, 1), at(2025, 9, 30), at(2025, 8, 31), at(2026, 8, 5)},
       at(2026, 8, 5),
       {"qingchuan-backup-20250930-120000.json", "qingchuan-backup-20260805-120000.json"}},
      {"months are counted across the new year",
       {at(2025, 12, 31, 23, 59, 59), at(2026, 1, 1, 0), at(2025, 1, 31)},
       at(2026, 3, 1),
       {"qingchuan-backup-20251231-235959.json", "qingchuan-backup-20260101-000000.json"}},
      {"1970 begins in the week of Monday 1969-12-29",
       {at(1970, 1, 1, 0), at(1970, 1, 4, 23), at(1970, 1, 5, 0)},
       at(1970, 2, 20),
       {"qingchuan-backup-19700104-230000.json", "qingchuan-backup-19700105-000000.json"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kept_names(c.backups, c.now), c.kept) << c.name;
  }
}

}  // namespace
