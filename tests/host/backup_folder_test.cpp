// The backups folder on real files in a temporary folder: whole files under
// their time, unchanged backups skipped, hostile and foreign files listed or
// left alone, names that try to leave the folder refused, retention applied to
// readable backups only, and a full disk that keeps every older backup.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "backup_samples.h"
#include "core/backup_folder.h"
#include "core/backup_retention.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace qingchuan::core;
using qingchuan::test::read_bytes;
using qingchuan::test::sample_backup;
using qingchuan::test::write_bytes;

// The last member is the sequence within one second; 1 gives a name without a suffix. Passing a
// fixed time to write() makes the expected names independent of the machine's clock.
const BackupStamp kNow{2026, 8, 5, 10, 10, 10, 1};

// Gives each test its own temporary root, with helpers that turn the result of a write into plain
// strings to compare.
class BackupFolderTest : public testing::Test {
 protected:
  // Lists everything in the folder, hidden files included, so a leftover partial file shows up in
  // a comparison. Directory order is unspecified, hence the sort. The folder must exist, or
  // directory_iterator throws.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_path_)) found.push_back(entry.path().filename().string());
    std::ranges::sort(found);
    return found;
  }
  // Checks whether a new file was made or an existing one reused, then returns its name. On an
  // error it records a failure and returns "", which also fails the caller's name comparison. The
  // early return keeps std::get from throwing on the wrong alternative.
  static std::string written_name(const std::variant<BackupWritten, BackupError>& outcome, bool expect_written) {
    if (const auto* error = std::get_if<BackupError>(&outcome)) {
      ADD_FAILURE() << error->message;
      return "";
    }
    EXPECT_EQ(std::get<BackupWritten>(outcome).written, expect_written);
    return std::get<BackupWritten>(outcome).name;
  }
  // A write that succeeds gives "(written)", which matches none of the expected messages, so an
  // unexpected success shows as a readable mismatch.
  static std::string error_of(const std::variant<BackupWritten, BackupError>& outcome) {
    const auto* error = std::get_if<BackupError>(&outcome);
    return error ? error->message : "(written)";
  }

  // The order of these three members matters: they are initialised as declared, and each path is
  // built from the member before it.
  qingchuan::test::TempFolder temp_{"qingchuan-backups-test"};
  const fs::path root_ = temp_.path();
  // Two levels below the root, so tests can put files in the folders above it and try to reach
  // them with "..". The fixture only forms the path and does not create the folder; two tests rely
  // on that to show that a refused write leaves nothing behind.
  const fs::path folder_path_ = root_ / "data" / "backups";
};

TEST_F(BackupFolderTest, WritesWholeFilesUnderTheirTimeAndSkipsAnUnchangedOne) {
  BackupFolder folder(folder_path_);
  const std::string first = sample_backup(1);
  EXPECT_EQ(written_name(folder.write(first, kNow), true), "qingchuan-backup-20260805-101010.json");
  EXPECT_EQ(read_bytes(folder_path_ / "qingchuan-backup-20260805-101010.json"), first);
  // Exact equality, so a permission bit for group or others fails the test: 0700 for the folder
  // here and 0600 for the file below.
  EXPECT_EQ(fs::status(folder_path_).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(folder_path_ / "qingchuan-backup-20260805-101010.json").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);

  // Nothing changed a minute later: no new file, and the page learns which one holds it.
  BackupStamp later = kNow;
  later.minute = 11;
  // The stamp is now 10:11:10 but the text is the same, so the name returned must be that of the
  // file from 10:10:10.
  EXPECT_EQ(written_name(folder.write(first, later), false), "qingchuan-backup-20260805-101010.json");

  // Changes within the same second come after it.
  EXPECT_EQ(written_name(folder.write(sample_backup(2), kNow), true), "qingchuan-backup-20260805-101010-2.json");
  // The plain name and "-2" are taken for this second, so the third distinct text gets "-3".
  // Writing that same text again on the next line must return "-3" and not make a "-4".
  EXPECT_EQ(written_name(folder.write(sample_backup(3), kNow), true), "qingchuan-backup-20260805-101010-3.json");
  EXPECT_EQ(written_name(folder.write(sample_backup(3), kNow), false), "qingchuan-backup-20260805-101010-3.json");
  // Sorted as text, '-' comes before '.', so the oldest file, the one without a suffix, is last
  // here.
  EXPECT_EQ(names(), (std::vector<std::string>{"qingchuan-backup-20260805-101010-2.json",
                                               "qingchuan-backup-20260805-101010-3.json",
                                               "qingchuan-backup-20260805-101010.json"}));
}

TEST_F(BackupFolderTest, RefusesWhatIsNotABackupAndWritesNothing) {
  BackupFolder folder(folder_path_);
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "not a backup"},
      {"{}", "not a backup"},
      {R"({"schedule":[]})", "not a backup"},
      {std::string(kMaxBackupBytes + 1, ' '), "backup too large: 16777217 bytes, at most 16777216"},
  };
  // The oversized text is all spaces and would also fail as "not a backup". Expecting the size
  // message shows that the length is checked before the content.
  for (const auto& c : cases) EXPECT_EQ(error_of(folder.write(c.text, kNow)), c.error);
  // The refusal must come before the folder is created, not just before the file is written.
  EXPECT_FALSE(fs::exists(folder_path_));
}

// Every file named by the rule is listed, newest first; only plain files that
// are backups are readable; nothing else in the folder is listed.
TEST_F(BackupFolderTest, ListsTheHostsFilesNewestFirstWithWhatTheyHold) {
  // The files are not created in date order, so the order of the list has to come from the stamps
  // in their names.
  write_bytes(folder_path_ / "qingchuan-backup-20260801-090000.json", sample_backup(2, 1));
  write_bytes(folder_path_ / "qingchuan-backup-20260803-090000.json", sample_backup(4, 3));
  write_bytes(folder_path_ / "qingchuan-backup-20260802-090000.json", sample_backup(4).substr(0, 100));  // cut short
  write_bytes(folder_path_ / "qingchuan-backup-20260804-090000.json",
              R"({"_type":"<script>alert(1)</script>","_v":"<b>","tasks":"<img src=x onerror=alert(1)>"})");
  write_bytes(folder_path_ / "qingchuan-backup-20260730-090000.json", std::string(kMaxBackupBytes + 1, ' '));
  // A valid backup outside the folder. If the link to it were followed, its entry would show
  // counts instead of std::nullopt.
  write_bytes(root_ / "elsewhere.json", sample_backup(9));
  fs::create_symlink(root_ / "elsewhere.json", folder_path_ / "qingchuan-backup-20260805-090000.json");
  // Opening a pipe for reading normally blocks until a writer appears, and there is none here, so
  // code that simply opened the file would hang the test.
  ASSERT_EQ(mkfifo((folder_path_ / "qingchuan-backup-20260729-090000.json").c_str(), 0600), 0);
  fs::create_directory(folder_path_ / "qingchuan-backup-20260728-090000.json");
  // The content is a valid backup, so only the name keeps this file out of the list.
  write_bytes(folder_path_ / "晴川历设置_我_20260805.json", sample_backup(7));
  write_bytes(folder_path_ / "notes.txt", "mine");
  write_bytes(folder_path_ / ".qingchuan-backup.partial-abcdef", sample_backup(1).substr(0, 50));

  BackupFolder folder(folder_path_);
  // Pairing name and counts lets one comparison check the order, the missing foreign files and
  // what was read from each entry.
  std::vector<std::pair<std::string, std::optional<BackupCounts>>> listed;
  for (const auto& entry : folder.list()) listed.emplace_back(entry.name, entry.counts);
  const std::vector<std::pair<std::string, std::optional<BackupCounts>>> expected{
      {"qingchuan-backup-20260805-090000.json", std::nullopt},  // a link: not followed
      {"qingchuan-backup-20260804-090000.json", std::nullopt},  // markup, not the format
      {"qingchuan-backup-20260803-090000.json", BackupCounts{4, 3, 1, 1}},
      {"qingchuan-backup-20260802-090000.json", std::nullopt},  // damaged
      {"qingchuan-backup-20260801-090000.json", BackupCounts{2, 1, 1, 1}},
      {"qingchuan-backup-20260730-090000.json", std::nullopt},  // too large
      {"qingchuan-backup-20260729-090000.json", std::nullopt},  // a pipe: not waited on
      {"qingchuan-backup-20260728-090000.json", std::nullopt},  // a folder
  };
  EXPECT_EQ(listed, expected);
  // The first entry is the link, whose content is not read; its date still has to be there because
  // it comes from the name.
  EXPECT_EQ(local_date_time(folder.list().front().stamp), "2026-08-05T09:00:00");
}

TEST_F(BackupFolderTest, ReadsOnlyReadableBackupsByTheHostsOwnNames) {
  const std::string text = sample_backup(2);
  write_bytes(folder_path_ / "qingchuan-backup-20260801-090000.json", text);
  write_bytes(folder_path_ / "qingchuan-backup-20260802-090000.json", "{\"_type\":");
  // Both the name and the content are good, so "../" in front of it is the only thing that read()
  // can object to.
  write_bytes(root_ / "data" / "qingchuan-backup-20260803-090000.json", text);
  // The target is the readable backup in this same folder, so the refusal must be for the link
  // itself and not for where it leads.
  fs::create_symlink(folder_path_ / "qingchuan-backup-20260801-090000.json",
                     folder_path_ / "qingchuan-backup-20260804-090000.json");
  ASSERT_EQ(mkfifo((folder_path_ / "qingchuan-backup-20260805-090000.json").c_str(), 0600), 0);
  write_bytes(folder_path_ / "晴川历设置_我_20260805.json", text);
  // From root/data/backups, "../../secret.json" leads exactly here. The file exists and is
  // readable, so the expected message must come from the name check and not from a failed open.
  write_bytes(root_ / "secret.json", text);

  BackupFolder folder(folder_path_);
  const auto read = folder.read("qingchuan-backup-20260801-090000.json");
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_EQ(std::get<std::string>(read), text);

  const struct {
    std::string name;
    std::string error;
  } refused[] = {
      {"qingchuan-backup-20260802-090000.json", "unreadable backup"},
      {"qingchuan-backup-20260804-090000.json", "unreadable backup"},  // a link to a readable one
      {"qingchuan-backup-20260805-090000.json", "unreadable backup"},  // a pipe
      {"qingchuan-backup-20260806-090000.json", "no such backup"},
      {"../qingchuan-backup-20260803-090000.json", "not a backup name"},
      {"../../secret.json", "not a backup name"},
      {(root_ / "secret.json").string(), "not a backup name"},
      {"晴川历设置_我_20260805.json", "not a backup name"},
      {".", "not a backup name"},
      {"", "not a backup name"},
  };
  // Three messages are kept apart: "not a backup name" for a name outside the rule, "no such
  // backup" for a good name without a file, and "unreadable backup" for a file that is there but
  // cannot be used.
  for (const auto& c : refused) {
    const auto outcome = folder.read(c.name);
    // Has to be an ASSERT: std::get on the next line would throw if the read had succeeded.
    ASSERT_TRUE(std::holds_alternative<BackupError>(outcome)) << c.name;
    EXPECT_EQ(std::get<BackupError>(outcome).message, c.error) << c.name;
  }
}

// A year of daily backups with the user's files among them: after a write the
// readable backups are what the rule keeps, and nothing else was touched.
TEST_F(BackupFolderTest, RetentionRemovesOnlyReadableBackupsTheRuleLetsGo) {
  using namespace std::chrono;
  // Kept in step with the files on disk, so that the rule can be asked directly which of them
  // should survive.
  std::vector<BackupStamp> stamps;
  // The end date is excluded, so this makes one backup at 09:00 for each of the 430 days from
  // 2025-06-01 to 2026-08-04. The one for 5 August comes from the write below.
  for (sys_days day = sys_days(year(2025) / 6 / 1); day < sys_days(year(2026) / 8 / 5); day += days(1)) {
    const year_month_day date(day);
    stamps.push_back({int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())), 9, 0, 0, 1});
    write_bytes(folder_path_ / backup_name(stamps.back()), sample_backup(1, 1, backup_name(stamps.back())));
  }
  // The first three have valid names with stamps older than nearly all the daily backups, so they
  // would be the first to go if the name alone decided.
  const std::vector<std::string> untouchable{
      // clang-format off
      "qingchuan-backup-20250601-080000.json",  // damaged, older than everything
      "qingchuan-backup-20250602-080000.json",  // a link
      "qingchuan-backup-20250603-080000.json",  // a folder
      "晴川历设置_我_20250101.json", "notes.txt", "qingchuan-backup-2025.json",
      // clang-format on
  };
  write_bytes(folder_path_ / untouchable[0], "not json");
  write_bytes(root_ / "linked.json", sample_backup(1));
  fs::create_symlink(root_ / "linked.json", folder_path_ / untouchable[1]);
  fs::create_directory(folder_path_ / untouchable[2]);
  // These hold valid backups under names outside the rule, so content alone must not make a file
  // eligible for removal either.
  for (std::size_t i = 3; i < untouchable.size(); ++i) write_bytes(folder_path_ / untouchable[i], sample_backup(1));

  BackupFolder folder(folder_path_);
  // Retention runs as part of this write; the test does not call it separately.
  const std::string newest = written_name(folder.write(sample_backup(5), kNow), true);
  stamps.push_back(kNow);
  // The expected set comes from the rule itself, with the new stamp included, so this checks that
  // the folder applies it faithfully. The fixed total further down keeps the test from passing
  // with a rule that keeps everything.
  const auto keep = backups_to_keep(stamps, kNow);
  std::vector<std::string> expected(untouchable);
  for (std::size_t i = 0; i < stamps.size(); ++i) {
    // `keep` runs parallel to `stamps`: entry i is the verdict on stamp i.
    if (keep[i]) expected.push_back(backup_name(stamps[i]));
  }
  std::ranges::sort(expected);
  EXPECT_EQ(names(), expected);
  // The new one, 13 more days, 5 more weeks and 10 more months.
  EXPECT_EQ(std::ranges::count(keep, true), 29);
  // Neither the link nor the file it points to may be removed.
  EXPECT_TRUE(fs::exists(root_ / "linked.json"));
  EXPECT_EQ(newest, backup_name(kNow));
}

// A file size limit stands in for a full disk: the write fails as on one.
TEST_F(BackupFolderTest, AFullDiskKeepsEveryOlderBackupAndLeavesNoPart) {
  BackupFolder folder(folder_path_);
  const std::string older = sample_backup(1);
  ASSERT_EQ(written_name(folder.write(older, kNow), true), "qingchuan-backup-20260805-101010.json");
  const std::string larger = sample_backup(200);
  // The text has to exceed the limit set below, or the write would succeed and the test would
  // prove nothing.
  ASSERT_GT(larger.size(), 4096u);

  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write call fail with an error that the code can handle.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered. An unprivileged process can raise that again, but not a
  // lowered hard limit.
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  BackupStamp later = kNow;
  // The name would be 20260805-111010, different from the older file's, so a new file left behind
  // could not be mistaken for it.
  later.hour = 11;
  const auto outcome = folder.write(larger, later);
  // Restored before the checks, so that the limit covers the one write and not the files of later
  // tests.
  setrlimit(RLIMIT_FSIZE, &saved);

  EXPECT_EQ(error_of(outcome), "disk full");
  // Exactly one name left means that neither the new backup nor a partial file remains.
  EXPECT_EQ(names(), std::vector<std::string>{"qingchuan-backup-20260805-101010.json"});
  EXPECT_EQ(read_bytes(folder_path_ / "qingchuan-backup-20260805-101010.json"), older);
}

TEST_F(BackupFolderTest, OnlyStalePartsOfCutShortWritesAreRemoved) {
  // Three files for two conditions: the first has the right form and is old, the second has the
  // right form but is new, and the third is old but its ending is longer than six characters. Only
  // the first meets both and may go.
  write_bytes(folder_path_ / ".qingchuan-backup.partial-OLDold", "{");
  write_bytes(folder_path_ / ".qingchuan-backup.partial-NEWnew", "{");
  write_bytes(folder_path_ / ".qingchuan-backup.partial-toolong-OLD", "{");
  // utimensat takes the access time and then the modification time; both are set 7200 seconds, or
  // two hours, back.
  const timespec two_hours_ago[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
  for (const char* name : {".qingchuan-backup.partial-OLDold", ".qingchuan-backup.partial-toolong-OLD"}) {
    ASSERT_EQ(utimensat(AT_FDCWD, (folder_path_ / name).c_str(), two_hours_ago, 0), 0);
  }
  BackupFolder folder(folder_path_);
  // The clean-up happens during a write, so a successful one is needed before looking at the
  // folder.
  written_name(folder.write(sample_backup(), kNow), true);
  EXPECT_EQ(names(),
            (std::vector<std::string>{".qingchuan-backup.partial-NEWnew", ".qingchuan-backup.partial-toolong-OLD",
                                      "qingchuan-backup-20260805-101010.json"}));
}

TEST_F(BackupFolderTest, AClosedFolderRefusesFurtherWork) {
  BackupFolder folder(folder_path_);
  folder.close(std::chrono::milliseconds(0));
  // The text is a valid backup, so being closed is the only reason left to refuse it.
  EXPECT_EQ(error_of(folder.write(sample_backup(), kNow)), "write failed: the app is closing");
  // A closed folder must refuse before it creates anything on disk.
  EXPECT_FALSE(fs::exists(folder_path_));
}

}  // namespace
