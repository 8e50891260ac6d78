// The XDG autostart entry that starts the app at login without a window, so
// that reminders come from the first minute of a session.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/app_info.h"

namespace qingchuan::core {

/// One argument of a desktop entry's Exec line, quoted when it holds a
/// reserved character, with "%" doubled and the value escaped as a desktop
/// entry's string; nothing for a text with a control character, which no
/// Exec line can carry.
std::optional<std::string> exec_argument(std::string_view argument);

/// The entry that runs `executable --background`; nothing when the path
/// cannot be written into an Exec line.
std::optional<std::string> autostart_entry(const AppInfo& info, std::string_view executable);

}  // namespace qingchuan::core
