// Backup texts as the page writes them (two-space indented JSON with _type,
// _v and the nine records), for the backup tests.
#pragma once

#include <string>

namespace qingchuan::test {

/// A backup with `tasks` tasks, one check-in day per entry of `days`, and
/// `note` as the profile's name (so that backups can differ).
inline std::string sample_backup(int tasks = 2, int days = 1, const std::string& note = "小雨") {
  std::string task_list;
  for (int i = 0; i < tasks; ++i) {
    task_list += std::string(i ? "," : "") + "\n    {\"id\": \"t" + std::to_string(i) +
                 "\", \"name\": \"任务\", \"target\": \"1页\", \"emoji\": \"📝\"}";
  }
  std::string check_days;
  for (int i = 0; i < days; ++i) {
    check_days += std::string(i ? "," : "") + "\n    \"2026-08-" + (i < 9 ? "0" : "") + std::to_string(i + 1) +
                  "\": {\"t0\": true}";
  }
  return "{\n  \"_type\": \"qingchuan_settings_export\",\n  \"_v\": 1,\n  \"schedule\": [],\n  \"tasks\": [" +
         task_list +
         "\n  ],\n  \"alarms\": [],\n  \"shortTermMilestones\": [\n    {\"date\": \"2026-08-15\", \"name\": \"完成50%\"}\n  ],"
         "\n  \"readingPlans\": [],\n  \"profile\": {\"name\": \"" +
         note + "\"},\n  \"taskCheck\": {" + check_days +
         "\n  },\n  \"reading\": [\n    {\"bookId\": \"book1\", \"date\": \"2026-08-01\", \"amount\": 5}\n  ],"
         "\n  \"milestoneDone\": {}\n}";
}

}  // namespace qingchuan::test
