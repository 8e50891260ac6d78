// The page's backup calls with hostile params, and the answers the page
// reads: {written, name}, the list entries, the text of a backup.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "backup_samples.h"
#include "core/backup_bridge.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace qingchuan::core;
using nlohmann::json;
using qingchuan::test::sample_backup;

// Drives the write, list and read calls with JSON text as the page would send it and checks the
// JSON or error text that comes back. Each test gets its own temporary folder, and writes use this
// fixed time, so file names are predictable: 20260805-101010. Writes come first in the list and
// read tests because those calls answer from the files on disk. Refusals are compared word for
// word, which separates malformed params from a bad name and from a missing file.
const BackupStamp kNow{2026, 8, 5, 10, 10, 10, 1};

class BackupBridge : public testing::Test {
 protected:
  // Builds the params through the JSON library, so quotes and line breaks in the backup text
  // arrive escaped inside one string.
  std::string write_params(const std::string& text, const std::string& reason = "interval") {
    return json{{"json", text}, {"reason", reason}}.dump();
  }

  // The order of these three members matters: each is built from the one before, and destruction
  // runs backwards, so the folder object is gone before the temporary folder.
  qingchuan::test::TempFolder temp_{"qingchuan-backup-bridge"};
  const fs::path root_ = temp_.path();
  BackupFolder folder_{root_ / "backups"};
};

TEST_F(BackupBridge, WriteTakesOnlyABackupTextAndAKnownReason) {
  // One message covers wrong type, missing field, unknown reason and extra field alike, so the
  // rows below differ in input but not in answer.
  const std::string usage =
      "backup.write needs {json, reason} with reason interval, close, before-import, before-restore or before-defaults";
  const struct {
    std::string params;
    std::string error;
  } refused[] = {
      {"null", usage},
      {"[]", usage},
      {"{}", usage},
      {json{{"json", sample_backup()}}.dump(), usage},
      {json{{"reason", "interval"}}.dump(), usage},
      {json{{"json", json::parse(sample_backup())}, {"reason", "interval"}}.dump(), usage},
      {json{{"json", sample_backup()}, {"reason", "Interval"}}.dump(), usage},
      {json{{"json", sample_backup()}, {"reason", "../interval"}}.dump(), usage},
      {json{{"json", sample_backup()}, {"reason", 1}}.dump(), usage},
      {json{{"json", sample_backup()}, {"reason", "close"}, {"name", "../../x.json"}}.dump(), usage},
      {"{\"json\":", usage},
      {write_params("<script>alert(1)</script>"), "not a backup"},
      {write_params(std::string(kMaxBackupBytes + 1, ' ')), "backup too large: 16777217 bytes, at most 16777216"},
  };
  for (const auto& c : refused) {
    const auto answer = backup_write(folder_, c.params, kNow);
    // The params are cut to 80 characters in the message because one row is over 16 MiB long.
    EXPECT_FALSE(answer.reply.ok) << c.params.substr(0, 80);
    EXPECT_EQ(answer.reply.payload, c.error) << c.params.substr(0, 80);
  }
  // The folder object exists by now but nothing was accepted, so a refused write must not even
  // create the directory.
  EXPECT_FALSE(fs::exists(root_ / "backups"));

  for (const char* reason : {"interval", "close", "before-import", "before-restore", "before-defaults"}) {
    // The reason is also passed into the sample, making the five texts differ; equal texts would
    // not all be stored.
    const auto answer = backup_write(folder_, write_params(sample_backup(1, 1, reason), reason), kNow);
    EXPECT_TRUE(answer.reply.ok) << reason << ": " << answer.reply.payload;
    EXPECT_NE(answer.log.find(reason), std::string::npos) << answer.log;
  }
  // All writes share one time, so names are told apart by a suffix and the fifth ends in -5. This
  // sixth call repeats the fifth text under another reason: nothing is written, and the answer
  // names the file that already holds it.
  EXPECT_EQ(backup_write(folder_, write_params(sample_backup(1, 1, "before-defaults"), "close"), kNow).reply.payload,
            R"({"name":"qingchuan-backup-20260805-101010-5.json","written":false})");
}

TEST_F(BackupBridge, ListAnswersEveryBackupNewestFirstWithItsCounts) {
  ASSERT_TRUE(backup_write(folder_, write_params(sample_backup(3, 2)), kNow).reply.ok);
  // Written last but named for January, it must come last in the list: order and "at" follow the
  // name, not the file's age. Its content is no backup, so it is listed as unreadable with null
  // counts instead of being left out.
  qingchuan::test::write_bytes(root_ / "backups" / "qingchuan-backup-20260101-000000.json", "<html>");
  const auto answer = backup_list(folder_);
  ASSERT_TRUE(answer.reply.ok);
  // Both sides are parsed, so key order and spacing do not matter, while the order of the entries
  // does.
  EXPECT_EQ(json::parse(answer.reply.payload), json::parse(R"([
    {"name": "qingchuan-backup-20260805-101010.json", "at": "2026-08-05T10:10:10", "readable": true,
     "counts": {"tasks": 3, "checkInDays": 2, "readingEntries": 1, "milestones": 1}},
    {"name": "qingchuan-backup-20260101-000000.json", "at": "2026-01-01T00:00:00", "readable": false,
     "counts": null}
  ])"));
  // A folder that does not exist is an empty list, not an error.
  BackupFolder missing(root_ / "missing");
  EXPECT_EQ(backup_list(missing).reply.payload, "[]");
}

TEST_F(BackupBridge, ReadAnswersTheTextOfANamedBackupOnly) {
  const std::string text = sample_backup(2);
  ASSERT_TRUE(backup_write(folder_, write_params(text), kNow).reply.ok);
  const auto answer = backup_read(folder_, R"({"name":"qingchuan-backup-20260805-101010.json"})");
  ASSERT_TRUE(answer.reply.ok) << answer.reply.payload;
  // The payload is a JSON string, so parsing it once must give back the exact text that was
  // written.
  EXPECT_EQ(json::parse(answer.reply.payload), text);

  const struct {
    std::string params;
    std::string error;
  } refused[] = {
      {"null", "backup.read needs {name}"},
      {"{}", "backup.read needs {name}"},
      {R"({"name":["qingchuan-backup-20260805-101010.json"]})", "backup.read needs {name}"},
      {R"({"name":"qingchuan-backup-20260805-101010.json","path":"/"})", "backup.read needs {name}"},
      {R"({"name":"../backups/qingchuan-backup-20260805-101010.json"})", "not a backup name"},
      {R"({"name":"/etc/passwd"})", "not a backup name"},
      {R"({"name":"qingchuan-backup-20260805-101010.json\u0000.txt"})", "not a backup name"},
      {R"({"name":"qingchuan-backup-20260805-101011.json"})", "no such backup"},
  };
  for (const auto& c : refused) {
    const auto refusal = backup_read(folder_, c.params);
    EXPECT_FALSE(refusal.reply.ok) << c.params;
    EXPECT_EQ(refusal.reply.payload, c.error) << c.params;
  }
}

}  // namespace
