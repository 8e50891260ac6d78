// What an automatic backup holds: the backup file's JSON (the same text the
// page exports), checked before the host writes it, lists it or hands it back
// for a restore, and counted for the list.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace qingchuan::core {

/// The largest backup the host takes or reads, in bytes of its UTF-8 text.
/// Ten years of heavy use come to a few megabytes.
inline constexpr std::size_t kMaxBackupBytes = 16 * 1024 * 1024;

/// What a backup holds, as the list shows it.
struct BackupCounts {
  std::size_t tasks = 0;
  std::size_t check_in_days = 0;  // dates whose day map has any key
  std::size_t reading_entries = 0;
  std::size_t milestones = 0;

  bool operator==(const BackupCounts&) const = default;
};

/// The counts of `text` when it is a backup: at most kMaxBackupBytes of JSON
/// nested at most 64 deep, one object whose _type is
/// "qingchuan_settings_export" and _v is 1, holding the nine records, each of
/// its kind (schedule, tasks, alarms, shortTermMilestones, readingPlans and
/// reading lists; taskCheck and milestoneDone objects; profile an object or
/// null). Further members are allowed. Nothing otherwise.
std::optional<BackupCounts> read_backup(std::string_view text);

}  // namespace qingchuan::core
