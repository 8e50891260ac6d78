// The local wall clock in whole minutes, and the texts the reminder records
// use for days and minutes. The time zone is looked up afresh at every
// conversion, so a zone changed while the app runs counts at once.
#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace qingchuan::core {

/// A minute of the local calendar (no time zone attached).
using LocalMinute = std::chrono::local_time<std::chrono::minutes>;
using LocalDay = std::chrono::local_days;

/// The local minute that the wall clock shows at `moment`.
LocalMinute local_minute_at(std::time_t moment);

/// The moment at which the local clock reaches `minute` (its second 0). A
/// minute that a daylight-saving change skips maps to the moment the clock
/// jumps over it.
std::time_t moment_of(LocalMinute minute);

/// "HH:MM" for a time of day; parse_clock takes exactly that form (two-digit
/// hours 00-23 and minutes 00-59), the only form an alarm can match.
std::string clock_text(std::chrono::minutes time_of_day);
std::optional<std::chrono::minutes> parse_clock(std::string_view text);

/// "YYYY-MM-DD".
std::string day_text(LocalDay day);
std::optional<LocalDay> parse_day(std::string_view text);

/// "YYYY-MM-DDTHH:MM".
std::string minute_text(LocalMinute minute);
std::optional<LocalMinute> parse_minute(std::string_view text);

}  // namespace qingchuan::core
