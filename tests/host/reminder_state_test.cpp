// The host's reminder copy moving through checks and syncs: what it
// announces, reports missed and hands the page, and what it keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/reminder_state.h"
#include "reminder_fixtures.h"

namespace {

using namespace qingchuan::core;
using fixtures::alarm;
using fixtures::at;

std::vector<std::string> contents(const std::vector<Alarm>& alarms) {
  std::vector<std::string> out;
  for (const auto& a : alarms) out.push_back(a.content);
  return out;
}

TEST(ReminderState, EachMinuteIsAnnouncedOnceWhateverChecksIt) {
  ReminderState state;
  apply_sync(state, {{alarm("07:30", "起床"), alarm("07:30", "第二个")}, true, false});
  EXPECT_EQ(check(state, at(3, 7, 29)).due, std::nullopt);
  EXPECT_EQ(check(state, at(3, 7, 30)).due, alarm("07:30", "起床"));
  // A second look inside the minute (a sync, a wake-up, a restart) stays quiet.
  EXPECT_EQ(check(state, at(3, 7, 30)).due, std::nullopt);
  apply_sync(state, {{alarm("07:30", "第二个")}, true, false});
  EXPECT_EQ(check(state, at(3, 7, 30)).due, std::nullopt);
  // The clock set back across it: not again today, but tomorrow.
  check(state, at(3, 7, 0));
  EXPECT_EQ(check(state, at(3, 7, 30)).due, std::nullopt);
  EXPECT_EQ(check(state, at(4, 7, 30)).due, alarm("07:30", "第二个"));
}

TEST(ReminderState, AnAlarmAddedInItsOwnMinuteGoesOffAtOnce) {
  ReminderState state;
  check(state, at(3, 10, 0));
  apply_sync(state, {{alarm("10:00", "刚加的")}, true, false});
  EXPECT_EQ(check(state, at(3, 10, 0)).due, alarm("10:00", "刚加的"));
}

TEST(ReminderState, MissedRemindersAreReportedOnceAndKeptForTheDay) {
  ReminderState state;
  apply_sync(state, {{alarm("07:30", "起床"), alarm("08:00", "早饭"), alarm("09:00", "读书")}, true, false});
  check(state, at(3, 7, 0));
  const auto woke = check(state, at(3, 8, 30));  // asleep from 07:00 to 08:30
  EXPECT_EQ(contents(woke.missed), (std::vector<std::string>{"起床", "早饭"}));
  EXPECT_EQ(woke.due, std::nullopt);
  // Set back and forward again: reported once only.
  check(state, at(3, 7, 0));
  EXPECT_TRUE(check(state, at(3, 8, 45)).missed.empty());
  EXPECT_EQ(contents(missed_on(state, LocalDay{std::chrono::year{2026} / 8 / 3})),
            (std::vector<std::string>{"起床", "早饭"}));
  // A new day starts with none.
  check(state, at(4, 6, 0));
  EXPECT_TRUE(missed_on(state, LocalDay{std::chrono::year{2026} / 8 / 4}).empty());
}

TEST(ReminderState, OnceAlarmsAreSpentWhenAnnouncedOrMissedAndHandedToThePageOnce) {
  ReminderState state;
  const Alarm once = alarm("07:30", "一次", Repeat::kOnce);
  const Alarm once_missed = alarm("06:00", "错过的一次", Repeat::kOnce);
  apply_sync(state, {{once, once_missed, alarm("21:00", "睡觉")}, true, false});
  check(state, at(3, 5, 0));
  check(state, at(3, 7, 29));  // 06:00 passed unchecked
  EXPECT_EQ(check(state, at(3, 7, 30)).due, once);
  EXPECT_EQ(contents(state.alarms), (std::vector<std::string>{"睡觉"}));
  EXPECT_EQ(contents(state.retired_once), (std::vector<std::string>{"错过的一次", "一次"}));

  // The page, not yet told, hands over its list with both still on: they stay off.
  apply_sync(state, {{once, once_missed, alarm("21:00", "睡觉")}, true, false});
  EXPECT_EQ(contents(state.alarms), (std::vector<std::string>{"睡觉"}));
  EXPECT_EQ(contents(take_retired_once(state)), (std::vector<std::string>{"错过的一次", "一次"}));
  EXPECT_TRUE(take_retired_once(state).empty());
  // Once the page knows, its list decides: switched on again, it counts.
  apply_sync(state, {{once, alarm("21:00", "睡觉")}, true, false});
  EXPECT_EQ(contents(state.alarms), (std::vector<std::string>{"一次", "睡觉"}));
}

TEST(ReminderState, RetiringTakesOneMatchPerAnnouncement) {
  ReminderState state;
  const Alarm once = alarm("07:30", "喝水", Repeat::kOnce);
  apply_sync(state, {{once}, true, false});
  check(state, at(3, 7, 30));
  apply_sync(state, {{once, once}, true, false});
  EXPECT_EQ(state.alarms, std::vector<Alarm>{once});
}

TEST(ReminderState, SnoozedRemindersComeOnceAtTheirMoment) {
  ReminderState state;
  snooze(state, alarm("07:30", "起床"), 1000);
  snooze(state, alarm("08:00", "早饭"), 700);
  EXPECT_EQ(next_snooze(state), 700);
  EXPECT_TRUE(take_due_snoozes(state, 699).empty());
  EXPECT_EQ(contents(take_due_snoozes(state, 1000)), (std::vector<std::string>{"起床", "早饭"}));
  EXPECT_TRUE(take_due_snoozes(state, 2000).empty());
  EXPECT_EQ(next_snooze(state), std::nullopt);
}

TEST(ReminderState, RemindsInTheBackgroundOnlyWithTheSwitchOnAndSomethingToCome) {
  const struct {
    std::vector<Alarm> alarms;
    bool background;
    bool snoozed;
    bool expected;
  } cases[] = {
      {{alarm("07:30", "起床")}, true, false, true},
      {{alarm("07:30", "起床")}, false, false, false},
      {{}, true, false, false},
      {{}, true, true, true},
      {{}, false, true, false},
  };
  for (const auto& c : cases) {
    ReminderState state;
    apply_sync(state, {c.alarms, c.background, false});
    if (c.snoozed) snooze(state, alarm("07:30", "起床"), 1000);
    EXPECT_EQ(reminds_in_background(state), c.expected);
  }
}

}  // namespace
