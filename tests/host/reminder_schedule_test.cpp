// The reminder schedule as tables: which alarm a minute announces, the next
// minute to wake for, and what passed unannounced between two checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/reminder_schedule.h"
#include "reminder_fixtures.h"

namespace {

using namespace qingchuan::core;
using fixtures::alarm;
using fixtures::at;

// Gives failures a readable minute, and lets an empty result be compared as "none", which no
// minute text equals.
std::string text(std::optional<LocalMinute> minute) { return minute ? minute_text(*minute) : "none"; }

// Rows pick single alarms by position, kWeek[0] for weekdays and kWeek[1] for weekends, so
// reordering this list changes what they test. The last alarm repeats daily by default.
const std::vector<Alarm> kWeek = {
    alarm("07:30", "起床", Repeat::kWeekday),
    alarm("09:00", "周末晨读", Repeat::kWeekend),
    alarm("21:00", "睡觉"),
};

TEST(ReminderSchedule, AMinuteAnnouncesTheFirstDueAlarmInSavedOrder) {
  const std::vector<Alarm> alarms = {
      alarm("07:30", "工作日起床", Repeat::kWeekday),
      alarm("07:30", "喝水"),
      alarm("07:30", "也在七点半"),
      alarm("08:00", "周末", Repeat::kWeekend),
  };
  // expected is a position in alarms. On Saturday at 07:30 the weekday alarm at 0 does not apply;
  // 1 and 2 both do, and the earlier one wins.
  const struct {
    const char* name;
    LocalMinute minute;
    std::optional<std::size_t> expected;
  } cases[] = {
      {"shared minute on a weekday: the first saved", at(3, 7, 30), 0},
      {"shared minute on Saturday: the first due one", at(8, 7, 30), 1},
      {"weekend alarm on a Friday", at(7, 8, 0), std::nullopt},
      {"weekend alarm on a Sunday", at(9, 8, 0), 3},
      {"a minute with no alarm", at(3, 7, 31), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(alarm_at(alarms, c.minute), c.expected) << c.name;
}

// The search starts after the current minute: at 07:30 on Monday the answer is 21:00, not 07:30.
// It has to look several days ahead, as from Monday 08:00 to the weekend alarm on Saturday the
// 8th.
TEST(ReminderSchedule, NextDueMinute) {
  // Marks 07:30 on the 3rd as done. With the clock back at 07:00 that day the next one is 07:30 on
  // the 4th, since the mark does not reach beyond its own day.
  AnnouncedMinutes announced_0730;
  announced_0730.add(at(3, 7, 30));
  const struct {
    const char* name;
    std::vector<Alarm> alarms;
    LocalMinute now;
    AnnouncedMinutes announced;
    std::optional<LocalMinute> expected;
  } cases[] = {
      // clang-format off
      {"later today", kWeek, at(3, 6, 0), {}, at(3, 7, 30)},
      {"the current minute is not next", kWeek, at(3, 7, 30), {}, at(3, 21, 0)},
      {"after the last one of the day: tomorrow", kWeek, at(3, 21, 0), {}, at(4, 7, 30)},
      {"Friday night: Saturday's weekend alarm, not the weekday one", kWeek, at(7, 22, 0), {}, at(8, 9, 0)},
      {"Sunday night: Monday's weekday alarm", {kWeek[0]}, at(9, 22, 0), {}, at(10, 7, 30)},
      {"Monday morning: weekend alarm only next Saturday", {kWeek[1]}, at(3, 8, 0), {}, at(8, 9, 0)},
      {"midnight of the next day", {alarm("00:00", "新的一天")}, at(3, 23, 59), {}, at(4, 0, 0)},
      {"once: the next time it comes", {alarm("06:00", "一次", Repeat::kOnce)}, at(3, 7, 0), {}, at(4, 6, 0)},
      {"clock set back: an announced minute does not come again today", {kWeek[0]}, at(3, 7, 0), announced_0730,
       at(4, 7, 30)},
      {"announced yesterday: no hold on today", {kWeek[0]}, at(4, 7, 0), announced_0730, at(4, 7, 30)},
      {"no alarms", {}, at(3, 7, 0), {}, std::nullopt},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(text(next_due(c.alarms, c.now, c.announced)), text(c.expected)) << c.name;
}

// Alarms dealt with between two checks: after a sleep, after the app did not
// run, across midnight, with the clock set back.
TEST(ReminderSchedule, MissedBetweenChecks) {
  // The window leaves out both the last checked minute and the current one: from 07:29 to 07:31
  // the 07:30 alarm is missed, but at 07:30 it is still due. It also starts no earlier than today,
  // so after a check at 23:00 yesterday the 23:30 alarm is not reported. Two alarms in one minute
  // count as one, the first saved.
  const std::vector<Alarm> alarms = {
      alarm("00:05", "午夜后"),
      alarm("07:30", "起床"),
      alarm("07:30", "同一分钟的第二个"),
      alarm("08:00", "一次", Repeat::kOnce),
      alarm("09:00", "周末晨读", Repeat::kWeekend),
      alarm("23:30", "夜里"),
  };
  AnnouncedMinutes announced_0800;
  announced_0800.add(at(3, 8, 0));
  const struct {
    const char* name;
    // Empty means there was no earlier check, so there is no span in which something could have
    // been missed.
    std::optional<LocalMinute> last_checked;
    LocalMinute now;
    AnnouncedMinutes announced;
    std::vector<std::string> expected;  // the contents, in time order
  } cases[] = {
      {"slept across one alarm", at(3, 7, 29), at(3, 7, 31), {}, {"起床"}},
      {"slept across several: one per minute, the first saved", at(3, 7, 0), at(3, 8, 30), {}, {"起床", "一次"}},
      {"woke inside the alarm's minute: due now, not missed", at(3, 7, 29), at(3, 7, 30), {}, {}},
      {"the last checked minute itself was dealt with", at(3, 7, 30), at(3, 9, 0), {}, {"一次"}},
      {"an announced minute is not missed", at(3, 7, 59), at(3, 8, 1), announced_0800, {}},
      {"across midnight: today only", at(2, 23, 0), at(3, 7, 31), {}, {"午夜后", "起床"}},
      {"days not running: today only", at(1, 12, 0), at(3, 0, 6), {}, {"午夜后"}},
      {"weekend alarm on a Saturday", at(8, 8, 30), at(8, 9, 30), {}, {"周末晨读"}},
      {"weekend alarm on a Monday", at(3, 8, 30), at(3, 9, 30), {}, {}},
      {"clock set back", at(3, 9, 0), at(3, 7, 0), {}, {}},
      {"never checked before", std::nullopt, at(3, 9, 0), {}, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> contents;
    for (const auto& missed : missed_alarms(alarms, c.last_checked, c.now, c.announced)) {
      // Results carry a position in alarms, not a copy, so the list must be the same one that was
      // passed in.
      contents.push_back(alarms[missed.index].content);
      // The reported minute must lie on the day of now: for 07:31 on the 3rd, flooring gives
      // midnight of the 3rd, and adding 07:30 gives the alarm's minute.
      EXPECT_EQ(missed.minute, std::chrono::floor<std::chrono::days>(c.now) + alarms[missed.index].at) << c.name;
    }
    EXPECT_EQ(contents, c.expected) << c.name;
  }
}

TEST(ReminderSchedule, AnnouncedMinutesBelongToOneDay) {
  AnnouncedMinutes announced;
  announced.add(at(3, 7, 30));
  EXPECT_TRUE(announced.has(at(3, 7, 30)));
  EXPECT_FALSE(announced.has(at(4, 7, 30)));
  // Adding a minute of another day drops the earlier day's minutes, so one day's worth is held at
  // a time.
  announced.add(at(4, 8, 0));
  EXPECT_FALSE(announced.has(at(3, 7, 30)));
  EXPECT_TRUE(announced.has(at(4, 8, 0)));
}

}  // namespace
