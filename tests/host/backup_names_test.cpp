// The backup name rule: which names are the host's, what they say, and that
// the host's own names read back and sort by time.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "core/backup_names.h"

namespace {

using namespace qingchuan::core;

// Each stamp has exactly one accepted spelling. The first backup of a second has no suffix, so
// "-1" is refused; "-02" is refused for its leading zero, and "-100" is past the highest sequence,
// 99. Dates are checked against the calendar: 29 February passes in 2024 but not in 2025.
TEST(BackupNames, OnlyTheHostsOwnFormIsRecognised) {
  const struct {
    const char* name;
    // std::nullopt means the name is not one of the host's.
    std::optional<BackupStamp> stamp;
  } cases[] = {
      {"qingchuan-backup-20260805-101010.json", BackupStamp{2026, 8, 5, 10, 10, 10, 1}},
      {"qingchuan-backup-20260805-101010-2.json", BackupStamp{2026, 8, 5, 10, 10, 10, 2}},
      {"qingchuan-backup-20260805-101010-99.json", BackupStamp{2026, 8, 5, 10, 10, 10, 99}},
      {"qingchuan-backup-20240229-235959.json", BackupStamp{2024, 2, 29, 23, 59, 59, 1}},
      {"qingchuan-backup-19700101-000000.json", BackupStamp{1970, 1, 1, 0, 0, 0, 1}},
      // Not ours: the user's files, other apps' files, near misses.
      {"晴川历设置_我_20260805.json", std::nullopt},
      {"notes.txt", std::nullopt},
      {"", std::nullopt},
      {"qingchuan-backup-20260805-101010.json.bak", std::nullopt},
      {"qingchuan-backup-20260805-101010.JSON", std::nullopt},
      {"Qingchuan-backup-20260805-101010.json", std::nullopt},
      {"qingchuan-backup-20260805-101010", std::nullopt},
      {"qingchuan-backup-2026085-101010.json", std::nullopt},
      {"qingchuan-backup-20260805_101010.json", std::nullopt},
      {"qingchuan-backup-2026O805-101010.json", std::nullopt},
      {"qingchuan-backup-+2026080-101010.json", std::nullopt},
      {"qingchuan-backup-20260805-101010-1.json", std::nullopt},
      {"qingchuan-backup-20260805-101010-02.json", std::nullopt},
      {"qingchuan-backup-20260805-101010-100.json", std::nullopt},
      {"qingchuan-backup-20260805-101010-.json", std::nullopt},
      {"qingchuan-backup-20260805-101010-x.json", std::nullopt},
      // Dates and times that do not exist.
      {"qingchuan-backup-20250229-101010.json", std::nullopt},
      {"qingchuan-backup-20261301-101010.json", std::nullopt},
      {"qingchuan-backup-20260800-101010.json", std::nullopt},
      {"qingchuan-backup-20260431-101010.json", std::nullopt},
      {"qingchuan-backup-20260805-241010.json", std::nullopt},
      {"qingchuan-backup-20260805-106010.json", std::nullopt},
      {"qingchuan-backup-20260805-101060.json", std::nullopt},
      {"qingchuan-backup-19691231-235959.json", std::nullopt},
      // Paths and tricks: a name is a plain file name or nothing.
      {"../qingchuan-backup-20260805-101010.json", std::nullopt},
      {"sub/qingchuan-backup-20260805-101010.json", std::nullopt},
      {"/home/u/qingchuan-backup-20260805-101010.json", std::nullopt},
      {"qingchuan-backup-20260805-101010.json/", std::nullopt},
      {"qingchuan-backup-20260805-101010/../x.json", std::nullopt},
      {"qingchuan-backup-20260805-101010\n.json", std::nullopt},
      {".qingchuan-backup.partial-a1B2c3", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_backup_name(c.name), c.stamp) << c.name;
  }
  // The length is given because a C string would stop at the NUL and look like a valid name. The
  // valid part is 37 characters, and the NUL and the "x" make 39. The parser has to judge the
  // whole view.
  EXPECT_EQ(parse_backup_name(std::string_view("qingchuan-backup-20260805-101010.json\0x", 39)), std::nullopt);
}

TEST(BackupNames, TheHostsNamesReadBackAndSortByTime) {
  // Listed from oldest to newest, with neighbours that differ in sequence, in second and across
  // the turn of the year. Sequences 2 and 10 are both there because comparing them as text would
  // reverse them.
  const std::vector<BackupStamp> stamps{
      {2026, 8, 5, 10, 10, 10, 1}, {2026, 8, 5, 10, 10, 10, 2},   {2026, 8, 5, 10, 10, 10, 10},
      {2026, 8, 5, 10, 10, 11, 1}, {2026, 12, 31, 23, 59, 59, 1}, {2027, 1, 1, 0, 0, 0, 1},
  };
  // Writing a stamp as a name and parsing it back must lose nothing, the sequence included.
  for (const auto& stamp : stamps) EXPECT_EQ(parse_backup_name(backup_name(stamp)), stamp) << backup_name(stamp);
  EXPECT_EQ(backup_name(stamps[0]), "qingchuan-backup-20260805-101010.json");
  EXPECT_EQ(backup_name(stamps[2]), "qingchuan-backup-20260805-101010-10.json");
  // "-10" sorts before "-2" and "-2" before ".json" as text; by stamp they
  // come in the order they were written.
  EXPECT_TRUE(std::ranges::is_sorted(stamps));
  // This stamp has sequence 2, which does not appear in the displayed time.
  EXPECT_EQ(local_date_time(stamps[1]), "2026-08-05T10:10:10");
}

TEST(BackupNames, LocalStampIsTheLocalClock) {
  // POSIX reverses the sign here: "CST-8" is a zone eight hours ahead of UTC, not behind it.
  setenv("TZ", "CST-8", 1);  // a fixed offset needs no time zone database
  // Makes the C library take up the changed TZ before the conversion below.
  tzset();
  // 2026-08-05 02:03:04 UTC is 10:03:04 in Beijing.
  const auto when = std::chrono::sys_days(std::chrono::year(2026) / 8 / 5) + std::chrono::hours(2) +
                    std::chrono::minutes(3) + std::chrono::seconds(4) + std::chrono::milliseconds(999);
  // The 999 milliseconds are cut off and not rounded up, so the second stays 4. The sequence of a
  // fresh stamp is 1.
  EXPECT_EQ(local_stamp(when), (BackupStamp{2026, 8, 5, 10, 3, 4, 1}));
  // Clears the fixed zone again, so that it does not carry over into later tests in the same
  // process.
  unsetenv("TZ");
  tzset();
}

TEST(BackupNames, PartialFilesAreRecognisedAsTheHostsOwn) {
  // The ending must be exactly six characters: "a1B2c3" fits, while the five and seven characters
  // in the next two checks do not.
  EXPECT_TRUE(is_partial_backup_name(".qingchuan-backup.partial-a1B2c3"));
  EXPECT_FALSE(is_partial_backup_name(".qingchuan-backup.partial-a1B2c"));
  EXPECT_FALSE(is_partial_backup_name(".qingchuan-backup.partial-a1B2c3d"));
  // A finished backup must not pass as a partial file, because stale partial files are deleted
  // when a backup is written.
  EXPECT_FALSE(is_partial_backup_name("qingchuan-backup-20260805-101010.json"));
  // The ending is right but the start is not the host's, so another program's partial file is left
  // alone.
  EXPECT_FALSE(is_partial_backup_name("notes.partial-a1B2c3"));
}

}  // namespace
