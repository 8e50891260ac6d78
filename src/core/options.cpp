/*
 * Turns the command line into Options or into the message for the first bad argument, and filters
 * the same arguments for a handover between the two programs. Both functions spell out the
 * switches themselves, so a new one-time request added to parse_options must also be dropped in
 * handover_arguments, or it would be passed on at each handover.
 */
#include "core/options.h"

#include <charconv>
#include <optional>

namespace qingchuan::core {

namespace {

// A test-only length of time: a whole number of seconds from one to a day.
std::optional<int> whole_seconds(std::string_view value) {
  int seconds = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  // from_chars stops at the first character that is no digit, so the end test refuses "5s". An
  // empty text or a number too large for int sets the error, and "-3" falls to the range test.
  if (error != std::errc() || end != value.data() + value.size() || seconds < 1 || seconds > 24 * 60 * 60) {
    return std::nullopt;
  }
  return seconds;
}

}  // namespace

// Each argument overwrites what an earlier one set, so the last of two equal switches wins. An
// argument that matches no branch ends the parse with an error.
std::variant<Options, OptionsError> parse_options(std::span<const std::string_view> args) {
  Options options;
  constexpr std::string_view kAcceleration = "--hardware-acceleration=";
  constexpr std::string_view kPrintToFile = "--print-to-file=";
  constexpr std::string_view kBackupInterval = "--backup-interval-seconds=";
  constexpr std::string_view kSnoozeSeconds = "--snooze-seconds=";
  constexpr std::string_view kClockOffset = "--clock-offset-seconds=";
  constexpr std::string_view kSleepAdds = "--sleep-adds-seconds=";
  for (const auto arg : args) {
    if (arg == "--automation") {
      options.automation = true;
    } else if (arg.starts_with(kAcceleration)) {
      const auto value = arg.substr(kAcceleration.size());
      if (value == "on") options.acceleration = HardwareAcceleration::kAlways;
      else if (value == "off") options.acceleration = HardwareAcceleration::kNever;
      else return OptionsError{"--hardware-acceleration takes on or off, not \"" + std::string(value) + "\""};
    } else if (arg.starts_with(kPrintToFile) && arg.size() > kPrintToFile.size()) {
      // An empty path fails the length test above and falls through to the unknown-argument error.
      options.print_to_file = arg.substr(kPrintToFile.size());
    } else if (arg.starts_with(kBackupInterval)) {
      const auto seconds = whole_seconds(arg.substr(kBackupInterval.size()));
      if (!seconds) return OptionsError{"--backup-interval-seconds takes a whole number from 1 to 86400"};
      options.backup_interval = std::chrono::seconds(*seconds);
    } else if (arg == "--background") {
      options.background = true;
    } else if (arg == "--quit") {
      options.quit = true;
    } else if (arg == "--window-closed") {
      options.window_closed = true;
    } else if (arg == "--reset-parent-pin") {
      options.reset_parent_pin = true;
    } else if (arg.starts_with(kSnoozeSeconds)) {
      const auto seconds = whole_seconds(arg.substr(kSnoozeSeconds.size()));
      if (!seconds) return OptionsError{"--snooze-seconds takes a number of seconds from 1 to 86400"};
      options.reminder_timing.snooze = std::chrono::seconds(*seconds);
    } else if (arg.starts_with(kClockOffset)) {
      const auto seconds = whole_seconds(arg.substr(kClockOffset.size()));
      if (!seconds) return OptionsError{"--clock-offset-seconds takes a number of seconds from 1 to 86400"};
      options.reminder_timing.clock_offset = std::chrono::seconds(*seconds);
    } else if (arg.starts_with(kSleepAdds)) {
      const auto seconds = whole_seconds(arg.substr(kSleepAdds.size()));
      if (!seconds) return OptionsError{"--sleep-adds-seconds takes a number of seconds from 1 to 86400"};
      options.reminder_timing.sleep_adds = std::chrono::seconds(*seconds);
    } else {
      return OptionsError{"unknown argument \"" + std::string(arg) + "\""};
    }
  }
  // Conflicts are tested after the loop, so the order of the switches makes no difference.
  if (options.quit && options.background) return OptionsError{"--quit and --background exclude each other"};
  if (options.reset_parent_pin && (options.quit || options.background)) {
    return OptionsError{"--reset-parent-pin is confirmed in the window; it excludes --quit and --background"};
  }
  return options;
}

// Works on the raw texts and parses nothing, so settings pass through unchanged. For example,
// "--background --snooze-seconds=5" with window_closed set becomes "--snooze-seconds=5
// --window-closed".
std::vector<std::string> handover_arguments(std::span<const std::string_view> args, bool window_closed) {
  std::vector<std::string> out;
  for (const auto arg : args) {
    if (arg != "--background" && arg != "--quit" && arg != "--window-closed" && arg != "--reset-parent-pin") {
      out.emplace_back(arg);
    }
  }
  // The loop has dropped any old --window-closed, so it appears at most once and only for this
  // handover.
  if (window_closed) out.emplace_back("--window-closed");
  return out;
}

}  // namespace qingchuan::core
