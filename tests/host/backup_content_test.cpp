// What counts as a backup, and what the list says it holds, with hostile files.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "backup_samples.h"
#include "core/backup_content.h"

namespace {

using namespace qingchuan::core;
using qingchuan::test::sample_backup;

// The nine records around `records` (members after the first nine's defaults).
std::string backup_with(const std::string& head, const std::string& records) {
  // Plain string pasting, so the commas matter: `head` must be empty or end in a comma, and
  // `records` takes no leading comma because one is added here when it is not empty. An empty
  // `head` still gives valid JSON, which lets a case fail for its missing type alone. The spelling
  // of the defaults matters too, since the cases find and swap members such as "tasks":[] by exact
  // text.
  return "{" + head +
         R"("schedule":[],"tasks":[],"alarms":[],"shortTermMilestones":[],"readingPlans":[],"profile":null,)"
         R"("taskCheck":{},"reading":[],"milestoneDone":{})" +
         (records.empty() ? "" : "," + records) + "}";
}

// The trailing comma joins this to the "schedule" member that backup_with() puts next. Cases that
// test a wrong type or version pass their own head instead and leave the records intact, so the
// head is the only reason for refusal.
constexpr const char* kHead = R"("_type":"qingchuan_settings_export","_v":1,)";

// One row of the table: a text and the outcome expected from read_backup().
struct ContentCase {
  // Also becomes the last part of the test's name through the lambda at the end of the table, so
  // it must be unique and hold only letters, digits and underscores.
  const char* name;
  std::string text;
  // std::nullopt means the text must be refused; BackupCounts{} means it must be accepted and
  // counts as zero throughout. The two are not interchangeable. The first number counts entries of
  // "tasks" and the second the check-in days, so a list of one task gives {1, 0, 0, 0}.
  std::optional<BackupCounts> counts;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ContentCase. Without it a failure would print the row's raw contents, and one row holds a string
// of kMaxBackupBytes characters.
void PrintTo(const ContentCase& row, std::ostream* out) { *out << row.name; }

// Holds no state; it only ties the table's rows to the TEST_P below.
class BackupContent : public testing::TestWithParam<ContentCase> {};

// Comparing the optionals as a whole checks both questions at once: whether the text was accepted
// and, if so, each count.
TEST_P(BackupContent, IsReadOnlyWhenItIsABackup) { EXPECT_EQ(read_backup(GetParam().text), GetParam().counts); }

// Swaps the first occurrence of `from` and leaves the caller's string alone, as `text` is a copy.
// `from` must occur: otherwise find() gives npos and replace() throws std::out_of_range, so a case
// whose search text no longer matches backup_with() fails loudly instead of testing an unchanged
// backup. Searching with quotes and colon keeps "reading": from matching "readingPlans":.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// The backslashes are part of the value, because this is a raw string. They are JSON escapes: \"
// decodes to a quote and <\/script> to </script>. With a bare quote the JSON string would end
// early, and the case would test broken syntax instead of markup.
const std::string kMarkup = R"(<img src=x onerror=alert(1)>\"'&<\/script>)";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, BackupContent,
    testing::Values(
        ContentCase{"as_the_page_writes_it", sample_backup(3, 2), BackupCounts{3, 2, 1, 1}},
        ContentCase{"empty_records", backup_with(kHead, ""), BackupCounts{0, 0, 0, 0}},
        // A day counts when its map has any key, ticked or not; anything that
        // is not a day map does not count.
        ContentCase{"check_in_days",
                    replaced(backup_with(kHead, ""), R"("taskCheck":{})",
                             R"("taskCheck":{"2026-08-01":{"hw":true},"2026-08-02":{},"2026-08-03":{"hw":false},)"
                             R"("2026-08-04":[1],"2026-08-05":5,"2026-08-06":null})"),
                    BackupCounts{0, 2, 0, 0}},
        ContentCase{"profile_object", replaced(backup_with(kHead, ""), R"("profile":null)", R"("profile":{})"),
                    BackupCounts{}},
        ContentCase{"further_members_from_a_newer_page", backup_with(kHead, R"("holidays":[1,2])"), BackupCounts{}},
        // Markup in the records is data: the page escapes it where it shows it.
        ContentCase{"markup_in_the_records",
                    replaced(backup_with(kHead, ""), R"("tasks":[])",
                             R"("tasks":[{"id":")" + kMarkup + R"(","name":")" + kMarkup + R"("}])"),
                    BackupCounts{1, 0, 0, 0}},
        ContentCase{"markup_in_every_field",
                    R"({"_type":")" + kMarkup + R"(","_v":")" + kMarkup + R"(","schedule":")" + kMarkup +
                        R"(","tasks":")" + kMarkup + R"(","taskCheck":")" + kMarkup + R"("})",
                    std::nullopt},
        ContentCase{"not_json", "晴川历", std::nullopt},
        ContentCase{"empty", "", std::nullopt},
        ContentCase{"truncated", sample_backup().substr(0, 200), std::nullopt},
        ContentCase{"trailing_garbage", sample_backup() + "x", std::nullopt},
        ContentCase{"a_list", "[" + sample_backup() + "]", std::nullopt},
        ContentCase{"null", "null", std::nullopt},
        ContentCase{"a_string", R"("qingchuan_settings_export")", std::nullopt},
        ContentCase{"an_import_file_without_type", backup_with("", ""), std::nullopt},
        ContentCase{"another_type", backup_with(R"("_type":"other_export","_v":1,)", ""), std::nullopt},
        ContentCase{"type_not_a_string", backup_with(R"("_type":["qingchuan_settings_export"],"_v":1,)", ""),
                    std::nullopt},
        ContentCase{"version_2", backup_with(R"("_type":"qingchuan_settings_export","_v":2,)", ""), std::nullopt},
        ContentCase{"version_as_text", backup_with(R"("_type":"qingchuan_settings_export","_v":"1",)", ""),
                    std::nullopt},
        ContentCase{"version_fractional", backup_with(R"("_type":"qingchuan_settings_export","_v":1.5,)", ""),
                    std::nullopt},
        ContentCase{"no_version", backup_with(R"("_type":"qingchuan_settings_export",)", ""), std::nullopt},
        ContentCase{"a_record_missing", replaced(backup_with(kHead, ""), R"("reading":[],)", ""), std::nullopt},
        ContentCase{"tasks_not_a_list", replaced(backup_with(kHead, ""), R"("tasks":[])", R"("tasks":{})"),
                    std::nullopt},
        ContentCase{"reading_not_a_list", replaced(backup_with(kHead, ""), R"("reading":[])", R"("reading":"x")"),
                    std::nullopt},
        ContentCase{"check_ins_a_list", replaced(backup_with(kHead, ""), R"("taskCheck":{})", R"("taskCheck":[])"),
                    std::nullopt},
        ContentCase{"achievements_null",
                    replaced(backup_with(kHead, ""), R"("milestoneDone":{})", R"("milestoneDone":null)"),
                    std::nullopt},
        ContentCase{"profile_a_string", replaced(backup_with(kHead, ""), R"("profile":null)", R"("profile":"我")"),
                    std::nullopt},
        ContentCase{"invalid_utf8_in_a_string",
                    replaced(backup_with(kHead, ""), R"("tasks":[])", "\"tasks\":[\"\xff\xfe\"]"), std::nullopt},
        ContentCase{"nul_byte", replaced(backup_with(kHead, ""), R"("tasks":[])", std::string("\"tasks\":[\"") + '\0' + "\"]"),
                    std::nullopt},
        ContentCase{"nested_a_hundred_thousand_deep",
                    replaced(backup_with(kHead, ""), R"("tasks":[])",
                             "\"tasks\":" + std::string(100000, '[') + std::string(100000, ']')),
                    std::nullopt},
        ContentCase{"nested_to_the_limit",
                    replaced(backup_with(kHead, ""), R"("tasks":[])",
                             "\"tasks\":" + std::string(63, '[') + std::string(63, ']')),
                    BackupCounts{1, 0, 0, 0}},
        ContentCase{"a_huge_string_over_the_limit",
                    replaced(backup_with(kHead, ""), R"("profile":null)",
                             R"("profile":{"name":")" + std::string(kMaxBackupBytes, 'x') + R"("})"),
                    std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

TEST(BackupContentLimit, ABackupOfExactlyTheLimitIsRead) {
  // Measures everything except the filler: with an empty name, its size is the exact overhead of
  // the braces, members and quotes.
  const std::string empty = replaced(backup_with(kHead, ""), R"("profile":null)", R"("profile":{"name":""})");
  // The filler goes between quotes that are already counted, so the total is empty.size() +
  // (kMaxBackupBytes - empty.size()), which is kMaxBackupBytes.
  const std::string full =
      replaced(empty, R"("name":"")", R"("name":")" + std::string(kMaxBackupBytes - empty.size(), 'x') + R"(")");
  // Guards the arithmetic above; one byte off and the two checks below would no longer sit on
  // either side of the limit.
  ASSERT_EQ(full.size(), kMaxBackupBytes);
  EXPECT_EQ(read_backup(full), BackupCounts{});
  // A trailing space is legal JSON whitespace, so the extra byte can only be refused for its size.
  EXPECT_EQ(read_backup(full + " "), std::nullopt);
}

}  // namespace
