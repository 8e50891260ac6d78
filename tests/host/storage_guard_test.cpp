// The storage database looked after before the web view opens it, on real
// files in a temporary folder: healthy, missing, empty and damaged databases,
// with and without kept copies.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/storage_guard.h"

namespace {

namespace fs = std::filesystem;
using namespace qingchuan::core;

// Each test gets a fresh root with a profile folder and a runtime folder under it. The helpers put
// a database into a chosen state, prepare() runs the guard on it, and copy() and moved_aside()
// find what the guard left on disk.
class StorageGuard : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qingchuan-storage-test-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    paths_ = {root_ / "profile", root_ / "runtime"};
    // The database's folder has to exist even when no database does, because moved_aside()
    // iterates it and directory_iterator throws on a missing folder.
    fs::create_directories(paths_.database().parent_path());
  }
  void TearDown() override { fs::remove_all(root_); }

  // A database laid out as WebKit keeps local storage, holding `rows` records.
  static void write_database(const fs::path& path, int rows) {
    fs::create_directories(path.parent_path());
    // Starting from no file keeps the record count exact; on an existing database CREATE TABLE
    // would fail because the table is already there.
    fs::remove(path);
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper only, so the calling test goes on, already marked
    // as failed.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::string sql =
        "CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE PRIMARY KEY NOT NULL, value BLOB NOT NULL);";
    // With rows at 0 the table exists but holds no record, which is the state the tests expect to
    // be reported as kEmpty.
    for (int i = 0; i < rows; ++i)
      sql += "INSERT INTO ItemTable VALUES ('qingchuan_key_" + std::to_string(i) + "_v1', '[]');";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }

  static std::string bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static void write_bytes(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }

  // Generation 1 is the newest copy, and higher numbers are older.
  fs::path copy(int generation) const {
    return paths_.copies() / ("localstorage-" + std::to_string(generation) + ".sqlite");
  }

  // Matches on part of the name, so a log file moved along with its database counts as a separate
  // entry. Directory order is unspecified, so an index into the result is meaningful only when
  // there is one entry.
  std::vector<fs::path> moved_aside() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(paths_.database().parent_path())) {
      if (entry.path().filename().string().find(".damaged-") != std::string::npos) found.push_back(entry.path());
    }
    return found;
  }

  StorageOutcome prepare() { return prepare_storage(paths_, std::chrono::system_clock::now()); }

  fs::path root_;
  StoragePaths paths_;
};

// Takes one path through missing, empty, healthy and damaged in turn. The healthy file's bytes are
// compared before and after, since inspecting must not alter the live database.
TEST_F(StorageGuard, InspectsWithoutTouchingTheFile) {
  const fs::path db = paths_.database();
  EXPECT_EQ(inspect_database(db, paths_.scratch), StoreState::kMissing);
  write_database(db, 0);
  EXPECT_EQ(inspect_database(db, paths_.scratch), StoreState::kEmpty);
  write_database(db, 3);
  const std::string before = bytes(db);
  EXPECT_EQ(inspect_database(db, paths_.scratch), StoreState::kHealthy);
  EXPECT_EQ(bytes(db), before);
  const struct {
    const char* name;
    std::string content;
  } damaged[] = {
      {"random bytes", std::string("\x13\x37 not a database at all \xff\xfe", 26)},
      {"zeroed", std::string(4096, '\0')},
      {"truncated", before.substr(0, 100)},
  };
  for (const auto& d : damaged) {
    write_bytes(db, d.content);
    EXPECT_EQ(inspect_database(db, paths_.scratch), StoreState::kDamaged) << d.name;
  }
  // Nothing is left behind in the scratch folder.
  EXPECT_TRUE(fs::is_empty(paths_.scratch));
}

TEST_F(StorageGuard, AHealthyDatabaseIsUsedAndKeptAsCopiesWhenItChanges) {
  write_database(paths_.database(), 2);
  auto outcome = prepare();
  EXPECT_EQ(outcome.web_data, paths_.profile);
  EXPECT_TRUE(outcome.persistent);
  EXPECT_EQ(outcome.notice, "");
  EXPECT_EQ(inspect_database(copy(1), paths_.scratch), StoreState::kHealthy);

  // Unchanged: no new generation.
  prepare();
  EXPECT_FALSE(fs::exists(copy(2)));

  // Changed three more times: three generations, newest first, no more.
  for (int rows = 3; rows <= 5; ++rows) {
    // The first copy holds 2 records. After the passes with 3, 4 and 5 records, copies 1 to 3 hold
    // 5, 4 and 3, and the 2-record copy has dropped out.
    write_database(paths_.database(), rows);
    prepare();
  }
  EXPECT_TRUE(fs::exists(copy(3)));
  EXPECT_FALSE(fs::exists(copy(4)));
  EXPECT_FALSE(fs::exists(paths_.copies() / "localstorage-4.sqlite"));
}

// An empty database is treated like a lost one when a copy exists: it gets the same notice as a
// missing file, but is also moved aside because there is a file to preserve.
TEST_F(StorageGuard, ALostDatabaseComesBackFromTheNewestGoodCopy) {
  const struct {
    const char* name;
    std::string live;  // "" for a missing file, "empty" for an empty database
    bool moved_aside;
    const char* notice;
  } cases[] = {
      {"missing", "", false, "不见了或是空的"},
      {"empty", "empty", true, "不见了或是空的"},
      {"random bytes", "junk junk junk", true, "已损坏"},
      {"zeroed", std::string(4096, '\0'), true, "已损坏"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case moved aside; otherwise the counts from moved_aside() would add
    // up from case to case.
    fs::remove_all(paths_.profile);
    write_database(paths_.database(), 4);
    prepare();  // keeps copy 1
    const std::string good = bytes(copy(1));
    fs::remove(paths_.database());
    if (c.live == "empty") {
      write_database(paths_.database(), 0);
    } else if (!c.live.empty()) {
      write_bytes(paths_.database(), c.live);
    }
    // Read before prepare() runs, because afterwards the same path holds the restored copy.
    const std::string live_before = c.live.empty() ? "" : bytes(paths_.database());

    const auto outcome = prepare();
    EXPECT_TRUE(outcome.persistent);
    EXPECT_EQ(outcome.web_data, paths_.profile);
    EXPECT_NE(outcome.notice.find(c.notice), std::string::npos) << outcome.notice;
    EXPECT_EQ(bytes(paths_.database()), good);
    const auto aside = moved_aside();
    // Has to be an ASSERT, since aside[0] is read below and would be out of range on an empty
    // list.
    ASSERT_EQ(aside.size(), c.moved_aside ? 1u : 0u);
    // What was there is kept, byte for byte.
    if (c.moved_aside) {
      EXPECT_EQ(bytes(aside[0]), live_before);
    }
  }
}

TEST_F(StorageGuard, ADamagedDatabaseWithoutACopyIsMovedAsideNotReplaced) {
  write_bytes(paths_.database(), "junk junk junk");
  // SQLite looks for a write-ahead log under the database's full name plus "-wal", so the log has
  // to leave together with its database.
  write_bytes(fs::path(paths_.database().string() + "-wal"), "log");
  const auto outcome = prepare();
  EXPECT_FALSE(fs::exists(paths_.database()));
  ASSERT_EQ(moved_aside().size(), 2u);  // the database and its log, under one name
  EXPECT_NE(outcome.notice.find("没有可以恢复的副本"), std::string::npos) << outcome.notice;
}

TEST_F(StorageGuard, ADamagedCopyIsSkippedForAnOlderGoodOne) {
  write_database(paths_.database(), 1);
  prepare();
  write_database(paths_.database(), 2);
  prepare();  // copy 1: two records, copy 2: one record
  // The older copy has one record and the lost database had two, so matching these bytes shows
  // that copy 2 was the source.
  const std::string older = bytes(copy(2));
  write_bytes(copy(1), "damaged copy");
  fs::remove(paths_.database());
  prepare();
  EXPECT_EQ(bytes(paths_.database()), older);
}

TEST_F(StorageGuard, AWriteProbeLeavesNothingBehind) {
  const fs::path folder = paths_.database().parent_path();
  EXPECT_EQ(probe_writes(folder, 0), WriteProblem::kNone);
  EXPECT_TRUE(fs::is_empty(folder));
  // A folder that cannot be made: a file stands where it should be.
  write_bytes(root_ / "file", "x");
  EXPECT_NE(probe_writes(root_ / "file" / "localstorage", 0), WriteProblem::kNone);
  // Far more than any disk has free.
  EXPECT_EQ(probe_writes(folder, std::uintmax_t{1} << 62), WriteProblem::kFull);
}

}  // namespace
