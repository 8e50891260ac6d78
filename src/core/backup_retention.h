// Which automatic backups stay. A pure rule over the local dates and times in
// the backups' names: no clock, no files.
#pragma once

#include <span>
#include <vector>

#include "core/backup_names.h"

namespace qingchuan::core {

/// For each of `backups` (in any order), whether it stays at `now`: every one
/// of the last 24 hours, and every one dated after `now` (the clock was set
/// back); the newest of each day of the last 14 days (today included), of each
/// week, Monday to Sunday, of the last 8 weeks, and of each month of the last
/// 12 months; and the newest of all, whatever its age. Every other one goes.
std::vector<bool> backups_to_keep(std::span<const BackupStamp> backups, const BackupStamp& now);

}  // namespace qingchuan::core
