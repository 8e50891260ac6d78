/*
 * Converts between time_t and calendar minutes by the C library's zone rules, and between those
 * values and fixed-width texts. The minute form is put together from the day form and the clock
 * form, and read back through the parsers of both. A parser answers nullopt to any text that is
 * not exactly in its form.
 */
#include "core/local_clock.h"

#include <cstdio>

#include "core/digits.h"

namespace qingchuan::core {

using std::chrono::minutes;

// tzset() re-reads TZ and /etc/localtime when they changed; localtime_r alone
// keeps the zone it found first.
LocalMinute local_minute_at(std::time_t moment) {
  tzset();
  std::tm local{};
  localtime_r(&moment, &local);
  // tm_year counts from 1900 and tm_mon from 0: 9 March 2025 arrives as 125, 2, 9.
  const LocalDay day{std::chrono::year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
  return day + std::chrono::hours{local.tm_hour} + minutes{local.tm_min};
}

std::time_t moment_of(LocalMinute minute) {
  tzset();
  // floor goes to the earlier day even before 1970, so the remainder stays within 0 to 1439.
  const LocalDay day = std::chrono::floor<std::chrono::days>(minute);
  const std::chrono::year_month_day date{day};
  const auto time_of_day = (minute - day).count();
  std::tm local{};
  local.tm_year = static_cast<int>(date.year()) - 1900;
  local.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  local.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  local.tm_hour = static_cast<int>(time_of_day / 60);
  local.tm_min = static_cast<int>(time_of_day % 60);
  // With -1 mktime works out itself whether daylight saving applies at that time.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

std::string clock_text(minutes time_of_day) {
  char text[8];
  const auto count = static_cast<int>(time_of_day.count());
  // The % 100 keeps the hours to two digits so that the text fits the buffer; 485 minutes give
  // 08:05.
  std::snprintf(text, sizeof text, "%02d:%02d", count / 60 % 100, count % 60);
  return text;
}

std::optional<minutes> parse_clock(std::string_view text) {
  // The length is tested first, which keeps text[2] and both substr calls in range.
  if (text.size() != 5 || text[2] != ':' || !all_digits(text.substr(0, 2)) || !all_digits(text.substr(3))) {
    return std::nullopt;
  }
  const int hours = digits_value(text.substr(0, 2));
  const int mins = digits_value(text.substr(3));
  if (hours > 23 || mins > 59) return std::nullopt;
  return minutes{hours * 60 + mins};
}

std::string day_text(LocalDay day) {
  const std::chrono::year_month_day date{day};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

std::optional<LocalDay> parse_day(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !all_digits(text.substr(0, 4)) ||
      !all_digits(text.substr(5, 2)) || !all_digits(text.substr(8))) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year{digits_value(text.substr(0, 4))},
                                         std::chrono::month{static_cast<unsigned>(digits_value(text.substr(5, 2)))},
                                         std::chrono::day{static_cast<unsigned>(digits_value(text.substr(8)))}};
  // Digits alone would let 2025-02-30 through; ok() refuses it.
  if (!date.ok()) return std::nullopt;
  return LocalDay{date};
}

std::string minute_text(LocalMinute minute) {
  const LocalDay day = std::chrono::floor<std::chrono::days>(minute);
  return day_text(day) + "T" + clock_text(minute - day);
}

std::optional<LocalMinute> parse_minute(std::string_view text) {
  if (text.size() != 16 || text[10] != 'T') return std::nullopt;
  const auto day = parse_day(text.substr(0, 10));
  const auto time_of_day = parse_clock(text.substr(11));
  if (!day || !time_of_day) return std::nullopt;
  return *day + *time_of_day;
}

}  // namespace qingchuan::core
