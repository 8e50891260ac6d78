/*
 * Decides whether a text is a backup and counts what it holds. Tests run from cheap to costly:
 * size and nesting depth on the raw text, then the parse, the type and version, and the kind of
 * each required record. Only this outer shape is checked, so list entries of an odd kind still
 * pass and are counted.
 */
#include "core/backup_content.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "core/bridge_protocol.h"
#include "core/json_depth.h"

namespace qingchuan::core {

namespace {

using nlohmann::json;

constexpr std::string_view kBackupType = "qingchuan_settings_export";
// Deeper than any record of the planner; an imported file's odd entries may
// nest a little, a hostile one no further than this.
constexpr int kMaxDepth = 64;

constexpr std::array kLists{"schedule", "tasks", "alarms", "shortTermMilestones", "readingPlans", "reading"};
constexpr std::array kMaps{"taskCheck", "milestoneDone"};

// A missing member answers false, so one call tests both presence and kind.
bool has(const json& backup, const char* name, bool (json::*kind)() const noexcept) {
  const auto found = backup.find(name);
  return found != backup.end() && ((*found).*kind)();
}

}  // namespace

std::optional<BackupCounts> read_backup(std::string_view text) {
  if (text.size() > kMaxBackupBytes || json_nesting_depth(text) > kMaxDepth) return std::nullopt;
  const json backup = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!backup.is_object()) return std::nullopt;
  const auto type = backup.find("_type");
  const auto version = backup.find("_v");
  // The integer test comes before the value is read, so a _v of 1.0 or "1" is refused.
  if (type == backup.end() || !type->is_string() || type->get_ref<const std::string&>() != kBackupType ||
      version == backup.end() || !version->is_number_integer() || version->get<std::int64_t>() != 1) {
    return std::nullopt;
  }
  if (!std::ranges::all_of(kLists, [&](const char* name) { return has(backup, name, &json::is_array); }) ||
      !std::ranges::all_of(kMaps, [&](const char* name) { return has(backup, name, &json::is_object); }) ||
      !(has(backup, "profile", &json::is_object) || has(backup, "profile", &json::is_null))) {
    return std::nullopt;
  }
  // at cannot throw from here on, as the tests above found these members. A day of {"a":false}
  // counts, while {} does not.
  const json& days = backup.at("taskCheck");
  return BackupCounts{
      .tasks = backup.at("tasks").size(),
      .check_in_days = static_cast<std::size_t>(
          std::ranges::count_if(days, [](const json& day) { return day.is_object() && !day.empty(); })),
      .reading_entries = backup.at("reading").size(),
      .milestones = backup.at("shortTermMilestones").size(),
  };
}

}  // namespace qingchuan::core
