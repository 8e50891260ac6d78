/*
 * Turns the page's backup calls into BackupFolder operations, and their results into a reply plus
 * a log line. Parameters are checked first, so a malformed call never reaches the folder. A folder
 * error goes through refuse and becomes the reply's message, while a success is answered as JSON
 * text. The backup text itself stays out of the log line.
 */
#include "core/backup_bridge.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

namespace qingchuan::core {

namespace {

using nlohmann::json;

constexpr std::array<std::string_view, 5> kReasons{"interval", "close", "before-import", "before-restore",
                                                   "before-defaults"};

// The params object when it has exactly these string members; nothing otherwise.
std::optional<json> string_members(std::string_view params, std::initializer_list<const char*> names) {
  // With exceptions off, bad JSON gives a discarded value, which is not an object and so fails the
  // next test.
  json parsed = json::parse(params, nullptr, /*allow_exceptions=*/false);
  // Equal size plus every name found rules out extra members: {"name":"x","y":1} has size 2 and is
  // refused where one name is expected.
  if (!parsed.is_object() || parsed.size() != names.size()) return std::nullopt;
  for (const char* name : names) {
    const auto found = parsed.find(name);
    if (found == parsed.end() || !found->is_string()) return std::nullopt;
  }
  return parsed;
}

json counts_json(const BackupCounts& counts) {
  return {{"tasks", counts.tasks},
          {"checkInDays", counts.check_in_days},
          {"readingEntries", counts.reading_entries},
          {"milestones", counts.milestones}};
}

BackupAnswer refuse(std::string message, std::string_view method) {
  std::string log = std::string(method) + ": " + message;
  return {{false, std::move(message)}, std::move(log)};
}

}  // namespace

BackupAnswer backup_write(BackupFolder& folder, std::string_view params, const BackupStamp& now) {
  const auto call = string_members(params, {"json", "reason"});
  const std::string reason = call ? call->at("reason").get<std::string>() : "";
  if (!call || std::ranges::find(kReasons, reason) == kReasons.end()) {
    return refuse(
        "backup.write needs {json, reason} with reason interval, close, before-import, before-restore or "
        "before-defaults",
        "backup.write");
  }
  // Passed by reference into call, since the text can be megabytes long; call must outlive the
  // write.
  const auto outcome = folder.write(call->at("json").get_ref<const std::string&>(), now);
  if (const auto* error = std::get_if<BackupError>(&outcome)) {
    return refuse(error->message, "backup.write (" + reason + ")");
  }
  const auto& written = std::get<BackupWritten>(outcome);
  return {{true, json{{"written", written.written}, {"name", written.name}}.dump()},
          "backup.write (" + reason + "): " + (written.written ? "wrote " : "unchanged since ") + written.name};
}

BackupAnswer backup_list(BackupFolder& folder) {
  // Starts as an array so that an empty folder answers [] and not null.
  json entries = json::array();
  std::size_t unreadable = 0;
  for (const auto& entry : folder.list()) {
    if (!entry.counts) ++unreadable;
    entries.push_back({{"name", entry.name},
                       {"at", local_date_time(entry.stamp)},
                       {"readable", entry.counts.has_value()},
                       {"counts", entry.counts ? counts_json(*entry.counts) : json(nullptr)}});
  }
  return {{true, entries.dump()},
          "backup.list: " + std::to_string(entries.size()) + " backups, " + std::to_string(unreadable) + " unreadable"};
}

BackupAnswer backup_read(BackupFolder& folder, std::string_view params) {
  const auto call = string_members(params, {"name"});
  if (!call) return refuse("backup.read needs {name}", "backup.read");
  // A reference into call, still used for the log line after the read.
  const std::string& name = call->at("name").get_ref<const std::string&>();
  auto outcome = folder.read(name);
  if (const auto* error = std::get_if<BackupError>(&outcome)) return refuse(error->message, "backup.read");
  // dump throws on invalid UTF-8, but the folder returns only text that read_backup has parsed,
  // which rules that out.
  return {{true, json(std::get<std::string>(outcome)).dump()}, "backup.read: " + name};
}

}  // namespace qingchuan::core
