// What the host takes from the page's reminders.sync and from its own state
// file, with hostile input: wrong shapes and types, sizes, times that are not
// HH:MM, huge lists, damaged files.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "core/reminder_json.h"

namespace {

using namespace qingchuan::core;

// Joins count copies of one alarm text into a JSON array: two copies of x give [x,x], and zero
// give []. The text is inserted unchecked, so the caller decides which fields each alarm has.
std::string alarms_json(std::size_t count, const std::string& alarm) {
  std::string out = "[";
  for (std::size_t i = 0; i < count; ++i) out += (i ? "," : "") + alarm;
  return out + "]";
}

// Wraps a piece of JSON as the alarms member, unchecked, so rows can pass an object or bad
// nesting. Both switches are valid here, which leaves the alarms as the one possible cause of a
// refusal.
std::string sync(const std::string& alarms) {
  return R"({"alarms":)" + alarms + R"(,"background":true,"autostart":false})";
}

struct SyncCase {
  const char* name;
  std::string params;
  bool valid;
  // Left empty by refused rows, where it is not compared, and by the empty list, where it means
  // that nothing may be kept.
  std::vector<std::string> kept = {};  // time and content of the alarms kept
};

// gtest finds this through argument-dependent lookup, so it has to stay in the namespace of
// SyncCase.
void PrintTo(const SyncCase& row, std::ostream* out) { *out << row.name; }

class ReminderSync : public testing::TestWithParam<SyncCase> {};

// There are two kinds of bad input. A wrong shape, type or size refuses the whole message, while
// an alarm that is switched off, or whose time is a string but not HH:MM, is merely left out. In
// the row that mixes these, eight alarms go in and one stays, the 23:59 one, even though its
// repeat text is none of the usual words.
TEST_P(ReminderSync, IsValidatedWhole) {
  const auto parsed = parse_sync(GetParam().params);
  ASSERT_EQ(std::holds_alternative<SyncRequest>(parsed), GetParam().valid);
  // A refused message holds no SyncRequest, and std::get below would throw.
  if (!GetParam().valid) return;
  std::vector<std::string> kept;
  for (const auto& alarm : std::get<SyncRequest>(parsed).alarms)
    kept.push_back(clock_text(alarm.at) + " " + alarm.content);
  // Comparing whole lists also checks the order and the number of alarms, which matters for the
  // row with kMaxAlarms equal entries.
  EXPECT_EQ(kept, GetParam().kept);
}

// A fully valid alarm for the rows about list length. Repeating it kMaxAlarms times must pass and
// once more must fail, so the length alone decides.
const std::string kAlarm = R"({"time":"07:30","content":"起床","enabled":true,"repeat":"daily"})";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, ReminderSync,
    testing::Values(
        SyncCase{"empty_list", sync("[]"), true},
        SyncCase{"one_alarm", sync("[" + kAlarm + "]"), true, {"07:30 起床"}},
        SyncCase{"off_and_unreadable_times_are_left_out",
                 sync(R"([{"time":"07:30","content":"关","enabled":false,"repeat":"daily"},
                          {"time":"7:30","content":"手写","enabled":true,"repeat":"daily"},
                          {"time":"24:00","content":"越界","enabled":true,"repeat":"daily"},
                          {"time":"07:60","content":"越界","enabled":true,"repeat":"daily"},
                          {"time":"","content":"空","enabled":true,"repeat":"daily"},
                          {"time":"07:30 ","content":"空格","enabled":true,"repeat":"daily"},
                          {"time":"２３:００","content":"全角","enabled":true,"repeat":"daily"},
                          {"time":"23:59","content":"留下","enabled":true,"repeat":"每周"}])"),
                 true, {"23:59 留下"}},
        SyncCase{"extra_alarm_fields_are_ignored",
                 sync(R"([{"time":"08:00","content":"x","enabled":true,"repeat":"once","id":7}])"), true, {"08:00 x"}},
        SyncCase{"the_largest_list", sync(alarms_json(kMaxAlarms, kAlarm)), true,
                 std::vector<std::string>(kMaxAlarms, "07:30 起床")},
        SyncCase{"a_list_too_long", sync(alarms_json(kMaxAlarms + 1, kAlarm)), false},
        SyncCase{"content_at_the_limit",
                 sync(R"([{"time":"07:30","content":")" + std::string(kMaxContentBytes, 'a') +
                      R"(","enabled":true,"repeat":"daily"}])"),
                 true, {"07:30 " + std::string(kMaxContentBytes, 'a')}},
        SyncCase{"content_too_long",
                 sync(R"([{"time":"07:30","content":")" + std::string(kMaxContentBytes + 1, 'a') +
                      R"(","enabled":true,"repeat":"daily"}])"),
                 false},
        SyncCase{"not_json", "{alarms", false},
        SyncCase{"an_array", "[]", false},
        SyncCase{"null", "null", false},
        SyncCase{"alarms_missing", R"({"background":true,"autostart":false})", false},
        SyncCase{"alarms_an_object", sync("{}"), false},
        SyncCase{"background_a_string", R"({"alarms":[],"background":"true","autostart":false})", false},
        SyncCase{"autostart_a_number", R"({"alarms":[],"background":true,"autostart":1})", false},
        SyncCase{"an_unknown_member", R"({"alarms":[],"background":true,"autostart":false,"exec":"rm"})", false},
        SyncCase{"an_alarm_that_is_a_string", sync(R"(["07:30"])"), false},
        SyncCase{"an_alarm_without_repeat", sync(R"([{"time":"07:30","content":"x","enabled":true}])"), false},
        SyncCase{"a_numeric_time", sync(R"([{"time":730,"content":"x","enabled":true,"repeat":"daily"}])"), false},
        SyncCase{"enabled_as_text", sync(R"([{"time":"07:30","content":"x","enabled":"true","repeat":"daily"}])"),
                 false},
        SyncCase{"content_null", sync(R"([{"time":"07:30","content":null,"enabled":true,"repeat":"daily"}])"), false},
        SyncCase{"nested_too_deeply", sync(std::string(40, '[') + std::string(40, ']')), false}));
// clang-format on

TEST(ReminderStateFile, RoundTripsEveryMember) {
  // Members get values that a lost field would not reproduce. For instance, background is set to
  // false because a default state is written with true.
  ReminderState state;
  // The quotes and the backslash in the content have to be escaped in JSON and come back
  // unchanged.
  state.alarms = {{*parse_clock("07:30"), "起床 \"引号\" \\", Repeat::kWeekday},
                  {*parse_clock("21:00"), "睡觉", Repeat::kOnce}};
  state.background = false;
  state.autostart = true;
  state.last_checked = parse_minute("2026-08-05T10:01");
  state.announced.add(*parse_minute("2026-08-05T07:30"));
  state.retired_once = {{*parse_clock("06:00"), "一次", Repeat::kOnce}};
  state.missed_day = *parse_day("2026-08-05");
  state.missed = {{*parse_clock("08:00"), "早饭", Repeat::kWeekend}};
  state.notice_shown = true;
  // A snooze is kept as a moment in seconds, not as a local minute, with a copy of its alarm
  // beside it.
  state.snoozed = {{1785895560, {*parse_clock("10:00"), "再提醒", Repeat::kDaily}}};
  const auto parsed = parse_state(serialize_state(state));
  // The message is evaluated just when the assertion fails, and then the variant holds the error
  // text, so std::get does not throw.
  ASSERT_TRUE(std::holds_alternative<ReminderState>(parsed)) << std::get<std::string>(parsed);
  const auto& back = std::get<ReminderState>(parsed);
  EXPECT_EQ(back.alarms, state.alarms);
  EXPECT_EQ(back.background, false);
  EXPECT_EQ(back.autostart, true);
  EXPECT_EQ(back.last_checked, state.last_checked);
  EXPECT_EQ(back.announced.day(), state.announced.day());
  EXPECT_EQ(back.announced.minutes(), state.announced.minutes());
  EXPECT_EQ(back.retired_once, state.retired_once);
  EXPECT_EQ(back.missed_day, state.missed_day);
  EXPECT_EQ(back.missed, state.missed);
  EXPECT_TRUE(back.notice_shown);
  EXPECT_EQ(back.snoozed, state.snoozed);
}

// Each damaged text must give an error string and no partly filled state. This is stricter than a
// sync from the page: there an alarm at 7:30 is dropped and the rest kept, while here it refuses
// the file, and so does an unknown repeat or an extra field.
TEST(ReminderStateFile, ADamagedOrHostileFileIsRefusedWhole) {
  const std::string good = serialize_state(ReminderState{});
  // The rows below alter this text, so it must be accepted first; otherwise their refusals would
  // prove nothing.
  ASSERT_TRUE(std::holds_alternative<ReminderState>(parse_state(good)));
  // Swaps one fragment of the good text, so a row differs from an accepted file in a single place.
  // The fragment must match the spacing that serialize_state writes.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const auto at = text.find(from);
    // A fragment that is not found is reported here by name, before replace throws for the invalid
    // position. ASSERT_NE cannot be used, because it returns without a value and this lambda
    // returns a string.
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  // The binary row passes its length of 3 explicitly, because its first byte is a NUL and the
  // string would otherwise end up empty. The last row appends nothing but spaces, which JSON
  // allows after a value, so its size is the sole ground for refusing it.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"cut short", good.substr(0, good.size() / 2)},
      {"binary", std::string("\x00\xff\xfe", 3)},
      {"another version", replaced("\"version\": 1", "\"version\": 2")},
      {"alarms not a list", replaced("\"alarms\": []", "\"alarms\": {}")},
      {"an alarm with a bad time",
       replaced("\"alarms\": []", R"("alarms": [{"time":"7:30","content":"x","repeat":"daily"}])")},
      {"an alarm with an unknown repeat",
       replaced("\"alarms\": []", R"("alarms": [{"time":"07:30","content":"x","repeat":"hourly"}])")},
      {"an alarm with an extra field",
       replaced("\"alarms\": []", R"("alarms": [{"time":"07:30","content":"x","repeat":"daily","exec":1}])")},
      {"too many alarms",
       replaced("\"alarms\": []",
                "\"alarms\": " + alarms_json(kMaxAlarms + 1, R"({"time":"07:30","content":"x","repeat":"daily"})"))},
      {"a bad last checked minute", replaced("\"lastChecked\": null", "\"lastChecked\": \"2026-02-30T10:00\"")},
      {"background as text", replaced("\"background\": true", "\"background\": \"yes\"")},
      {"announced minutes not times", replaced("\"minutes\": []", "\"minutes\": [1]")},
      {"a snooze without its moment",
       replaced("\"snoozed\": []", R"("snoozed": [{"alarm":{"time":"07:30","content":"x","repeat":"daily"}}])")},
      {"a snooze at a text moment",
       replaced("\"snoozed\": []",
                R"("snoozed": [{"at":"soon","alarm":{"time":"07:30","content":"x","repeat":"daily"}}])")},
      {"nested too deeply", replaced("\"alarms\": []", "\"alarms\": " + std::string(40, '[') + std::string(40, ']'))},
      {"too large", good + std::string(kMaxStateFileBytes, ' ')},
  };
  for (const auto& c : cases) EXPECT_TRUE(std::holds_alternative<std::string>(parse_state(c.text))) << c.name;
}

TEST(ReminderAlarmList, IsTimeAndContentForThePage) {
  const std::vector<Alarm> alarms = {{*parse_clock("07:30"), "起床 <b>", Repeat::kOnce}};
  // The page gets no repeat value, and the angle brackets stay as they are. The comparison is on
  // exact text, so the order of the members, content before time, is part of what is checked.
  EXPECT_EQ(alarm_list_json(alarms), R"([{"content":"起床 <b>","time":"07:30"}])");
  EXPECT_EQ(alarm_list_json({}), "[]");
}

}  // namespace
