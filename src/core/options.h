// The host's command line. The defaults are what a user gets; the switches
// exist for the integration tests and the benchmark.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace qingchuan::core {

enum class HardwareAcceleration { kNever, kAlways };

struct Options {
  // Lets WebKitWebDriver drive the real window. Off unless asked for.
  bool automation = false;
  // Off by default: software rendering starts as fast here and needs less
  // memory, and GPU compositing is what leaves the window blank on some drivers.
  HardwareAcceleration acceleration = HardwareAcceleration::kNever;
  // Tests only: the print dialog opens with GTK's file printer chosen, writing
  // a PDF here, so a test can read what was printed.
  std::string print_to_file;
  // Start without a window, only reminding (the login autostart entry uses it).
  bool background = false;
  // Ends the running 晴川历, window and background reminders alike.
  bool quit = false;
  // How long "5 分钟后提醒" waits. Tests only shorten it; nothing else changes.
  int snooze_seconds = 5 * 60;
};

struct OptionsError {
  std::string message;
};

/// Parses the arguments after the program name.
std::variant<Options, OptionsError> parse_options(std::span<const std::string_view> args);

}  // namespace qingchuan::core
