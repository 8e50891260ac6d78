/*
 * Converts between a stamp and the file name that carries it. local_stamp turns a clock reading
 * into a stamp, backup_name prints one, and parse_backup_name reads a name back field by field.
 * Parsing checks length, then digits, then ranges, because each step relies on the one before it.
 */
#include "core/backup_names.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/digits.h"

namespace qingchuan::core {

namespace {

constexpr std::string_view kPrefix = "qingchuan-backup-";
constexpr std::string_view kExtension = ".json";

// The calendar check knows leap years: 20240229 passes, 20260229 does not.
bool real_date(int year, int month, int day) {
  return year >= 1970 &&
         std::chrono::year_month_day(std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                     std::chrono::day(static_cast<unsigned>(day)))
             .ok();
}

}  // namespace

std::optional<BackupStamp> parse_backup_name(std::string_view name) {
  // qingchuan-backup-YYYYMMDD-HHMMSS[-n].json
  if (!name.starts_with(kPrefix) || !name.ends_with(kExtension)) return std::nullopt;
  // The prefix contains no dot, so it cannot overlap the extension and this length cannot wrap
  // below zero.
  std::string_view rest = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kExtension.size());
  // Eight date digits, a dash and six time digits make 15; the size test also keeps rest[8] in
  // range.
  if (rest.size() < 15 || rest[8] != '-') return std::nullopt;
  const std::string_view date = rest.substr(0, 8);
  const std::string_view time = rest.substr(9, 6);
  if (!all_digits(date) || !all_digits(time)) return std::nullopt;
  BackupStamp stamp{digits_value(date.substr(0, 4)),
                    digits_value(date.substr(4, 2)),
                    digits_value(date.substr(6, 2)),
                    digits_value(time.substr(0, 2)),
                    digits_value(time.substr(2, 2)),
                    digits_value(time.substr(4, 2)),
                    1};
  if (!real_date(stamp.year, stamp.month, stamp.day) || stamp.hour > 23 || stamp.minute > 59 || stamp.second > 59) {
    return std::nullopt;
  }
  const std::string_view suffix = rest.substr(15);
  if (!suffix.empty()) {
    const std::string_view digits = suffix.substr(1);
    // Together with the check for values below 2, this leaves one spelling per stamp: "-2" passes,
    // while "-", "-02", "-1" and "-100" are refused.
    if (suffix[0] != '-' || digits.empty() || digits.size() > 2 || digits[0] == '0' || !all_digits(digits)) {
      return std::nullopt;
    }
    stamp.sequence = digits_value(digits);
    if (stamp.sequence < 2) return std::nullopt;
  }
  return stamp;
}

std::string backup_name(const BackupStamp& stamp) {
  char sequence[16] = "";
  if (stamp.sequence > 1) std::snprintf(sequence, sizeof sequence, "-%d", stamp.sequence);
  // The longest valid name takes 40 characters: 17 of prefix, 15 of date and time, 3 of sequence,
  // 5 of extension.
  char text[80];
  std::snprintf(text, sizeof text, "qingchuan-backup-%04d%02d%02d-%02d%02d%02d%s.json", stamp.year, stamp.month,
                stamp.day, stamp.hour, stamp.minute, stamp.second, sequence);
  return text;
}

// Two moments within one second give equal stamps, since the sequence is always 1 here.
BackupStamp local_stamp(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm parts{};
  localtime_r(&seconds, &parts);
  // A leap second is named as the second before it.
  return {parts.tm_year + 1900,
          parts.tm_mon + 1,
          parts.tm_mday,
          parts.tm_hour,
          parts.tm_min,
          std::min(parts.tm_sec, 59),
          1};
}

std::string local_date_time(const BackupStamp& stamp) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", stamp.year, stamp.month, stamp.day, stamp.hour,
                stamp.minute, stamp.second);
  return text;
}

bool is_partial_backup_name(std::string_view name) {
  // Drops the six X characters that mkstemp() replaces; what stands in their place is not checked,
  // only its length.
  const std::string_view prefix(kPartialBackupTemplate, std::string_view(kPartialBackupTemplate).size() - 6);
  return name.size() == prefix.size() + 6 && name.starts_with(prefix);
}

}  // namespace qingchuan::core
