/*
 * Builds desktop entry text that starts the program with --background, by escaping the executable
 * path for the Exec line and joining it with fixed lines and the caller's name and identifier.
 */
#include "core/autostart_entry.h"

namespace qingchuan::core {

namespace {

constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#`()";

}  // namespace

std::optional<std::string> exec_argument(std::string_view argument) {
  if (argument.empty()) return std::string("\"\"");
  const bool quote = argument.find_first_of(kReserved) != std::string_view::npos;
  std::string quoted = quote ? "\"" : "";
  for (const char c : argument) {
    // The cast matters where char is signed: UTF-8 bytes above 0x7f would be negative there and
    // count as control characters, so a path in Chinese would be refused.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
    if (c == '%') {
      quoted += "%%";
      continue;
    }
    // Inside quotes these four take a backslash; the value's own escaping
    // then doubles every backslash.
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += "\\\\";
    // With quotes on, a$b gives "a\\$b", and one backslash gives four: two from the line above,
    // two here.
    quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
  }
  if (quote) quoted += '"';
  return quoted;
}

std::optional<std::string> autostart_entry(const AppInfo& info, std::string_view executable) {
  const auto program = exec_argument(executable);
  if (!program) return std::nullopt;
  const std::string lines[] = {
      "[Desktop Entry]",
      "Type=Application",
      "Name=" + info.name,
      "Comment=登录后在后台准时提醒",
      "Exec=" + *program + " --background",
      "Icon=" + info.identifier,
      "Terminal=false",
      "NoDisplay=true",
      "X-GNOME-Autostart-enabled=true",
  };
  std::string entry;
  for (const auto& line : lines) entry += line + '\n';
  return entry;
}

}  // namespace qingchuan::core
