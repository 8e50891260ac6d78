// Writing a small file whole or not at all, and reading only a regular file
// of a bounded size.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/small_file.h"

namespace {

namespace fs = std::filesystem;
using namespace qingchuan::core;

// Gives each test its own folder, so the directory entry counts below cover just what that test
// wrote.
class SmallFile : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a modifiable
    // string that outlives the call.
    std::string pattern = (fs::temp_directory_path() / "qingchuan-small-file-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(SmallFile, ReplacesWholeAndLeavesNoTemporaryFile) {
  // "new folder" does not exist yet, so the first write also has to create the parent directory.
  const fs::path file = folder_ / "new folder" / "reminders.json";
  ASSERT_EQ(write_file_atomically(file, "第一版"), std::nullopt);
  ASSERT_EQ(write_file_atomically(file, "第二版"), std::nullopt);
  EXPECT_EQ(read_small_file(file, 100).bytes, "第二版");
  // One entry means reminders.json alone; a temporary file left by either write would make it 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(SmallFile, AFailedWriteLeavesTheOldFile) {
  const fs::path file = folder_ / "reminders.json";
  ASSERT_EQ(write_file_atomically(file, "旧的"), std::nullopt);
  fs::create_directory(folder_ / "blocked");
  // A folder standing where the file should go cannot be renamed over.
  EXPECT_NE(write_file_atomically(folder_ / "blocked", "新的"), std::nullopt);
  EXPECT_EQ(read_small_file(file, 100).bytes, "旧的");
  // The two entries are reminders.json and the blocked folder, so the failed write has left no
  // third one.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

TEST_F(SmallFile, ReadsOnlyARegularFileWithinItsLimit) {
  const fs::path file = folder_ / "state";
  ASSERT_EQ(write_file_atomically(file, "12345"), std::nullopt);
  fs::create_symlink(file, folder_ / "link");
  // The pipe has no writer, so a plain blocking open for reading would hang here instead of
  // failing.
  ASSERT_EQ(mkfifo((folder_ / "pipe").c_str(), 0600), 0);
  // A missing file gives neither bytes nor a problem, unlike a refused one. The limit is
  // inclusive: five bytes pass at 5 and are refused at 4.
  const struct {
    const char* name;
    fs::path path;
    std::size_t limit;
    bool read;
    bool problem;
  } cases[] = {
      // clang-format off
      {"within the limit", file, 5, true, false},
      {"over the limit", file, 4, false, true},
      {"missing", folder_ / "missing", 5, false, false},
      {"a link", folder_ / "link", 5, false, true},
      {"a pipe", folder_ / "pipe", 5, false, true},
      {"a folder", folder_, 5, false, true},
      // clang-format on
  };
  for (const auto& c : cases) {
    const auto result = read_small_file(c.path, c.limit);
    EXPECT_EQ(result.bytes.has_value(), c.read) << c.name;
    EXPECT_EQ(!result.problem.empty(), c.problem) << c.name << ": " << result.problem;
  }
}

}  // namespace
