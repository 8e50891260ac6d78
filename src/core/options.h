// The host's command line. The defaults are what a user gets; the switches
// exist for the integration tests and the benchmark.
#pragma once

#include <chrono>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qingchuan::core {

enum class HardwareAcceleration { kNever, kAlways };

// How the reminders keep time. A user gets the defaults; the tests change them
// so that an alarm's minute, a snooze or a long sleep comes within seconds.
// Nothing but the reminders sees them: the page's clock and the core's
// schedule rules stay as they are.
struct ReminderTiming {
  // How long "5 分钟后提醒" waits (--snooze-seconds=N).
  std::chrono::seconds snooze{5 * 60};
  // The reminders' wall clock runs this far ahead of the real one
  // (--clock-offset-seconds=N): a test puts it just before a minute.
  std::chrono::seconds clock_offset{0};
  // Each wake-up from sleep moves the reminders' clock this much further on
  // (--sleep-adds-seconds=N), as a sleep that much longer would.
  std::chrono::seconds sleep_adds{0};

  bool operator==(const ReminderTiming&) const = default;
};

struct Options {
  // Lets WebKitWebDriver drive the real window. Off unless asked for.
  bool automation = false;
  // Off by default: software rendering starts as fast here and needs less
  // memory, and GPU compositing is what leaves the window blank on some drivers.
  HardwareAcceleration acceleration = HardwareAcceleration::kNever;
  // Tests only: the print dialog opens with GTK's file printer chosen, writing
  // a PDF here, so a test can read what was printed.
  std::string print_to_file;
  // How often the page hands the host a backup while changes happen: ten
  // minutes. Tests only shorten it (--backup-interval-seconds=N, 1-86400).
  std::chrono::seconds backup_interval{10 * 60};
  // Start without a window, only reminding (the login autostart entry uses it).
  bool background = false;
  // Ends the running 晴川历, window and background reminders alike.
  bool quit = false;
  // How the reminders keep time; tests only change it.
  ReminderTiming reminder_timing;
  // Internal: the window has just closed and the background part takes over
  // (it then says, the first time, that reminders go on).
  bool window_closed = false;
  // The parent forgot the PIN: the page asks in the window, then removes it.
  // A request, like --quit: it is not handed on when the parts take over.
  bool reset_parent_pin = false;
};

struct OptionsError {
  std::string message;
};

/// Parses the arguments after the program name.
std::variant<Options, OptionsError> parse_options(std::span<const std::string_view> args);

/// The arguments with which the window part and the background part start
/// each other in their place: the same settings, without a request to start
/// in the background, to quit or to reset the parent PIN, with
/// --window-closed when asked for.
std::vector<std::string> handover_arguments(std::span<const std::string_view> args, bool window_closed);

}  // namespace qingchuan::core
