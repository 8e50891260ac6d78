/*
 * Checks how command-line arguments become an Options value, and which arguments
 * handover_arguments passes on. parse_options returns a variant, so a row first settles whether
 * the arguments were accepted and compares the fields after that. handover_arguments works on the
 * raw arguments instead and returns a new list of strings.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/options.h"

namespace {

using namespace qingchuan::core;
using namespace std::chrono_literals;

// An argument list is accepted or refused as a whole. The seconds options take plain digits: 86400
// passes and 86401 is refused, as are 0, a sign, a unit suffix and an empty value. Of --quit,
// --background and --reset-parent-pin, two together are refused, while --automation may accompany
// a reset.
TEST(Options, Parsing) {
  const struct {
    std::vector<std::string_view> args;
    // When this is false, the remaining expectations of the row are not read, which is why refused
    // rows can leave them as empty braces.
    bool ok;
    bool automation;
    HardwareAcceleration acceleration;
    std::string print_to_file = {};
    // The defaults from here on are what the parser must yield when the option is absent. Rows
    // fill the fields by position, so one that sets a late field has to spell out those before it.
    std::chrono::seconds backup_interval = std::chrono::minutes(10);
    bool background = false;
    bool quit = false;
    // Rows name just the timings they change. The others keep the defaults of ReminderTiming, so
    // an option that altered the wrong timing would fail the comparison.
    ReminderTiming timing = {};
    bool window_closed = false;
    bool reset_parent_pin = false;
  } cases[] = {
      // clang-format off
      {{}, true, false, HardwareAcceleration::kNever},
      {{"--automation"}, true, true, HardwareAcceleration::kNever},
      {{"--hardware-acceleration=on"}, true, false, HardwareAcceleration::kAlways},
      {{"--hardware-acceleration=off", "--automation"}, true, true, HardwareAcceleration::kNever},
      {{"--hardware-acceleration=maybe"}, false, false, {}},
      {{"--hardware-acceleration"}, false, false, {}},
      {{"--automation=yes"}, false, false, {}},
      {{"qingchuan://app/index.html"}, false, false, {}},
      {{"--print-to-file=/tmp/打印 1.pdf"}, true, false, HardwareAcceleration::kNever, "/tmp/打印 1.pdf"},
      {{"--print-to-file="}, false, false, {}},
      {{"--backup-interval-seconds=2", "--automation"}, true, true, HardwareAcceleration::kNever, {},
       std::chrono::seconds(2)},
      {{"--backup-interval-seconds=86400"}, true, false, HardwareAcceleration::kNever, {}, std::chrono::hours(24)},
      {{"--backup-interval-seconds=0"}, false, false, {}},
      {{"--backup-interval-seconds=86401"}, false, false, {}},
      {{"--backup-interval-seconds=-5"}, false, false, {}},
      {{"--backup-interval-seconds=+5"}, false, false, {}},
      {{"--backup-interval-seconds=5s"}, false, false, {}},
      {{"--backup-interval-seconds=99999999999999999999"}, false, false, {}},
      {{"--backup-interval-seconds="}, false, false, {}},
      {{"--backup-interval-seconds"}, false, false, {}},
      {{"--background"}, true, false, HardwareAcceleration::kNever, "", std::chrono::minutes(10), true},
      {{"--quit"}, true, false, HardwareAcceleration::kNever, "", std::chrono::minutes(10), false, true},
      {{"--quit", "--background"}, false, false, {}},
      {{"--background=yes"}, false, false, {}},
      {{"--snooze-seconds=5", "--automation"}, true, true, HardwareAcceleration::kNever, "", std::chrono::minutes(10),
       false, false, {.snooze = 5s}},
      {{"--clock-offset-seconds=57", "--sleep-adds-seconds=120", "--snooze-seconds=3"}, true, false,
       HardwareAcceleration::kNever, "", std::chrono::minutes(10), false, false,
       {.snooze = 3s, .clock_offset = 57s, .sleep_adds = 120s}},
      {{"--clock-offset-seconds=86400"}, true, false, HardwareAcceleration::kNever, "", std::chrono::minutes(10), false,
       false, {.clock_offset = 24h}},
      {{"--snooze-seconds=0"}, false, false, {}},
      {{"--snooze-seconds=5s"}, false, false, {}},
      {{"--snooze-seconds=-5"}, false, false, {}},
      {{"--snooze-seconds=86401"}, false, false, {}},
      {{"--snooze-seconds="}, false, false, {}},
      {{"--clock-offset-seconds=0"}, false, false, {}},
      {{"--clock-offset-seconds=-60"}, false, false, {}},
      {{"--clock-offset-seconds=86401"}, false, false, {}},
      {{"--clock-offset-seconds=1m"}, false, false, {}},
      {{"--clock-offset-seconds"}, false, false, {}},
      {{"--sleep-adds-seconds=0"}, false, false, {}},
      {{"--sleep-adds-seconds=+60"}, false, false, {}},
      {{"--sleep-adds-seconds="}, false, false, {}},
      {{"--window-closed"}, true, false, HardwareAcceleration::kNever, "", std::chrono::minutes(10), false, false, {},
       true},
      {{"--reset-parent-pin", "--automation"}, true, true, HardwareAcceleration::kNever, "", std::chrono::minutes(10), false,
       false, {}, false, true},
      {{"--reset-parent-pin", "--background"}, false, false, {}},
      {{"--quit", "--reset-parent-pin"}, false, false, {}},
      {{"--reset-parent-pin=yes"}, false, false, {}},
      // clang-format on
  };
  for (const auto& c : cases) {
    const auto parsed = parse_options(c.args);
    // get_if gives a null pointer when the variant holds something other than Options, which is
    // how a refusal shows.
    const auto* options = std::get_if<Options>(&parsed);
    // A wrong verdict ends the whole test, since the pointer could not be used below. front() is
    // undefined on an empty vector, hence the separate text for the row without arguments.
    ASSERT_EQ(options != nullptr, c.ok) << (c.args.empty() ? "(none)" : c.args.front());
    if (!options) continue;
    EXPECT_EQ(options->automation, c.automation);
    EXPECT_EQ(options->acceleration, c.acceleration);
    EXPECT_EQ(options->print_to_file, c.print_to_file);
    EXPECT_EQ(options->backup_interval, c.backup_interval);
    EXPECT_EQ(options->background, c.background);
    EXPECT_EQ(options->quit, c.quit);
    EXPECT_EQ(options->reminder_timing, c.timing);
    EXPECT_EQ(options->window_closed, c.window_closed);
    EXPECT_EQ(options->reset_parent_pin, c.reset_parent_pin);
  }
}

TEST(Options, HandoverKeepsTheSettingsAndDropsTheRequests) {
  // --quit and --background together would be refused by parse_options. Handing over filters the
  // arguments one by one and does not apply that rule.
  const std::vector<std::string_view> args{
      "--automation", "--background",      "--snooze-seconds=5", "--window-closed", "--clock-offset-seconds=57",
      "--quit",       "--reset-parent-pin"};
  // --window-closed follows the second parameter, not its place in the input: it stood before
  // --clock-offset-seconds and now comes last. The other settings keep their relative order, and
  // the three requests are gone.
  EXPECT_EQ(handover_arguments(args, true), (std::vector<std::string>{"--automation", "--snooze-seconds=5",
                                                                      "--clock-offset-seconds=57", "--window-closed"}));
  // With false the option is left out, although the input contains it.
  EXPECT_EQ(handover_arguments(args, false),
            (std::vector<std::string>{"--automation", "--snooze-seconds=5", "--clock-offset-seconds=57"}));
}

}  // namespace
