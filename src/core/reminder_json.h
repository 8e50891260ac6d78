// The reminder records as JSON: the page's reminders.sync parameters, the
// host's state file (reminders.json in the profile) and the alarm lists the
// page is handed. Everything read is validated whole; what does not pass is
// refused with a reason and never half taken.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/reminder_state.h"

namespace qingchuan::core {

/// A content longer than this is refused.
inline constexpr std::size_t kMaxContentBytes = 4096;
/// A state file larger than this is not read.
inline constexpr std::size_t kMaxStateFileBytes = 1024 * 1024;

/// {alarms: [{time, content, enabled, repeat}], background, autostart}, as
/// the page's records hold them. Refused: anything but exactly these three
/// members, more than kMaxAlarms alarms, an alarm that is not an object or
/// lacks one of the four fields, fields of the wrong type (time, content and
/// repeat text, enabled a boolean), a content over kMaxContentBytes. Kept:
/// the alarms that are switched on and set to HH:MM, in order; the others
/// can never go off, as in the page. A repeat text other than "weekday",
/// "weekend" and "once" means daily, as in the page.
std::variant<SyncRequest, std::string> parse_sync(std::string_view params);

/// The state file as written by serialize_state, or the reason it is refused.
std::variant<ReminderState, std::string> parse_state(std::string_view text);
std::string serialize_state(const ReminderState& state);

/// [{time, content}] for the page.
std::string alarm_list_json(std::span<const Alarm> alarms);

/// The repeat value's text as the page writes it.
std::string_view repeat_text(Repeat repeat);

}  // namespace qingchuan::core
