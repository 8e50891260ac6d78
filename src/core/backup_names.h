// Names of the automatic backups: qingchuan-backup-YYYYMMDD-HHMMSS.json, the
// local date and time of the write, with -2 … -99 before .json for further
// backups within the same second. Only names of exactly this form are the
// host's; every other file in the folder is the user's and is never read,
// listed or removed.
#pragma once

#include <chrono>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace qingchuan::core {

/// A backup's local date and time as its name gives it; ordered by time, then
/// by sequence.
struct BackupStamp {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int sequence = 1;  // 1 for the plain name, n for "-n"

  auto operator<=>(const BackupStamp&) const = default;
};

inline constexpr int kMaxBackupSequence = 99;

/// The stamp of a backup name, or nothing when the name is not one of ours:
/// exactly the form above, a real calendar date from 1970 on, a time of day
/// up to 23:59:59, a sequence 2-99 without leading zeros.
std::optional<BackupStamp> parse_backup_name(std::string_view name);

/// The name of a backup written at `stamp` (valid as parse_backup_name reads it).
std::string backup_name(const BackupStamp& stamp);

/// The local date and time of `when`, as a backup written then is named.
BackupStamp local_stamp(std::chrono::system_clock::time_point when);

/// "2026-08-05T10:10:10": the stamp as a local date-time (sequence left out).
std::string local_date_time(const BackupStamp& stamp);

/// Whether `name` is one of the temporary files a backup is written to
/// before it gets its name (never listed; removed once stale).
bool is_partial_backup_name(std::string_view name);

/// The template for mkstemp() of such a temporary file.
inline constexpr const char* kPartialBackupTemplate = ".qingchuan-backup.partial-XXXXXX";

}  // namespace qingchuan::core
