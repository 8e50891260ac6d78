// Putting a finished download into a folder: always a new file, never through
// whatever already holds the name, with the taken names skipped.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>

#include "core/download_placement.h"

namespace {

using namespace qingchuan::core;
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string. Comparisons with the source still catch
// it, since the source is not empty.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Follows links and truncates what is there. The temporary stream closes at the end of the
// statement, so the text can be read back on the next line.
void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A scratch folder with the finished download in it and a separate folder
// standing for Downloads.
class Scratch : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qingchuan-placement-XXXXXX").string();
    // mkdtemp replaces the X's in place, hence the writable string. If it fails, the assertion
    // ends SetUp and the test body does not run.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    source_ = root_ / "staging";
    downloads_ = root_ / "Downloads";
    // Differs from the "older backup" text used below, so a comparison tells which of the two
    // files ended up under a name.
    write(source_, "{\"_type\": \"qingchuan_settings_export\"}\n");
    fs::create_directory(downloads_);
  }
  // Removes links themselves and not what they point to.
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_, source_, downloads_;
};

struct TakenCase {
  const char* name;
  // Prepares Downloads before the placement. `outside` is a path that does not exist; a row may
  // point a link at it but must not create it, as the test later takes its existence as proof of a
  // write through the link.
  std::function<void(const fs::path& downloads, const fs::path& outside)> occupy;
  const char* expected;
};

// Names the row in test output.
void PrintTo(const TakenCase& row, std::ostream* out) { *out << row.name; }

// Scratch already is a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class PlaceFile : public Scratch, public testing::WithParamInterface<TakenCase> {};

constexpr const char* kName = "晴川历设置_小雨_20261215.json";

TEST_P(PlaceFile, LandsUnderAFreeNameAndLeavesWhatHeldTheNameAlone) {
  const fs::path outside = root_ / "planted.desktop";
  GetParam().occupy(downloads_, outside);
  const auto placement = place_file(source_.string(), downloads_.string(), kName);
  // The message is evaluated only when the assertion fails. On success std::get<NotPlaced> would
  // throw, as the variant then holds a Placed.
  ASSERT_TRUE(std::holds_alternative<Placed>(placement)) << "errno " << std::get<NotPlaced>(placement).error;
  EXPECT_EQ(std::get<Placed>(placement).name, GetParam().expected);
  // Reads the source afterwards too, so place_file has to leave it where it is: a moved source
  // would read as empty and not match.
  EXPECT_EQ(read(downloads_ / GetParam().expected), read(source_));
  EXPECT_FALSE(fs::exists(outside)) << "a link's target was created";
}

// Whatever holds the name counts as taken: a file, a folder, or a link to nothing. The numbers are
// then tried upwards from 1.
INSTANTIATE_TEST_SUITE_P(
    Table, PlaceFile,
    testing::Values(
        TakenCase{"free", [](const fs::path&, const fs::path&) {}, kName},
        TakenCase{"file_there", [](const fs::path& d, const fs::path&) { write(d / kName, "older backup"); },
                  "晴川历设置_小雨_20261215 (1).json"},
        TakenCase{"dangling_link_there",
                  [](const fs::path& d, const fs::path& outside) { fs::create_symlink(outside, d / kName); },
                  "晴川历设置_小雨_20261215 (1).json"},
        TakenCase{"folder_there", [](const fs::path& d, const fs::path&) { fs::create_directory(d / kName); },
                  "晴川历设置_小雨_20261215 (1).json"},
        TakenCase{"name_and_first_number_taken",
                  [](const fs::path& d, const fs::path& outside) {
                    write(d / kName, "older backup");
                    // Looking through the link would report this name as free, because its target
                    // does not exist. The link itself must count, which makes (2) the expected
                    // number.
                    fs::create_symlink(outside, d / "晴川历设置_小雨_20261215 (1).json");
                  },
                  "晴川历设置_小雨_20261215 (2).json"}),
    [](const auto& row) { return std::string(row.param.name); });

// Unlike the table's links, this one points to a real file, so writing through it would destroy
// existing content instead of creating a new file.
TEST_F(Scratch, AFileAlreadyThereIsNeitherReplacedNorWrittenThroughALink) {
  const fs::path kept = root_ / "kept.txt";
  write(kept, "not yours");
  write(downloads_ / kName, "older backup");
  fs::create_symlink(kept, downloads_ / "晴川历设置_小雨_20261215 (1).json");
  ASSERT_TRUE(std::holds_alternative<Placed>(place_file(source_.string(), downloads_.string(), kName)));
  EXPECT_EQ(read(downloads_ / kName), "older backup");
  EXPECT_EQ(read(kept), "not yours");
  EXPECT_EQ(read(downloads_ / "晴川历设置_小雨_20261215 (2).json"), read(source_));
}

TEST_F(Scratch, TheNameIsCleanedBeforeItIsUsed) {
  // The 23 bytes keep the NUL inside the string: 3 for "../", 6 for 阅读, 1 for the newline, 6 for
  // 记录, 1 for the NUL and 6 for "_1.csv".
  const auto placement = place_file(source_.string(), downloads_.string(), std::string("../阅读\n记录\0_1.csv", 23));
  ASSERT_TRUE(std::holds_alternative<Placed>(placement));
  EXPECT_EQ(std::get<Placed>(placement).name, "阅读记录_1.csv");
  EXPECT_TRUE(fs::exists(downloads_ / "阅读记录_1.csv"));
}

TEST_F(Scratch, AMissingFolderIsCreated) {
  // Two levels are missing here, since SetUp does not make "home" either.
  const fs::path nested = root_ / "home" / "Downloads";
  ASSERT_TRUE(std::holds_alternative<Placed>(place_file(source_.string(), nested.string(), kName)));
  EXPECT_EQ(read(nested / kName), read(source_));
}

TEST_F(Scratch, AFileWhereTheFolderShouldBeIsNotAFolder) {
  const fs::path file = root_ / "Downloads-file";
  write(file, "");
  const auto placement = place_file(source_.string(), file.string(), kName);
  ASSERT_TRUE(std::holds_alternative<NotPlaced>(placement));
  // The error is a plain errno value and the path names the folder that was asked for, so both can
  // be handed on in the answer to the page.
  EXPECT_EQ(std::get<NotPlaced>(placement).error, ENOTDIR);
  EXPECT_EQ(std::get<NotPlaced>(placement).path, file.string());
  EXPECT_EQ(failure_reason(ENOTDIR), "not-a-folder");
}

// copy_to_new_file returns 0 or an errno value. It does not look for another name itself: EEXIST
// is the answer for a taken one, even if only a dangling link holds it.
TEST_F(Scratch, ACopyGoesToANewFileOnly) {
  const fs::path outside = root_ / "planted.desktop";
  fs::create_symlink(outside, downloads_ / "dangling.json");
  write(downloads_ / "taken.json", "older backup");
  EXPECT_EQ(copy_to_new_file(source_.string(), (downloads_ / "dangling.json").string()), EEXIST);
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_EQ(copy_to_new_file(source_.string(), (downloads_ / "taken.json").string()), EEXIST);
  EXPECT_EQ(read(downloads_ / "taken.json"), "older backup");
  EXPECT_EQ(copy_to_new_file(source_.string(), (downloads_ / "free.json").string()), 0);
  EXPECT_EQ(read(downloads_ / "free.json"), read(source_));
}

struct ReasonCase {
  const char* name;
  int error;
  const char* reason;
};

// Names the row in test output.
void PrintTo(const ReasonCase& row, std::ostream* out) { *out << row.name; }

class FailureReason : public testing::TestWithParam<ReasonCase> {};

// Several errors share one reason: EACCES, EPERM and EROFS are all "no-permission", ENOSPC and
// EDQUOT both "no-space". Others such as EIO fall back to "failed", and so does EFBIG, which is
// about the file's size and not the room left.
TEST_P(FailureReason, NamesWhatThePageCanSay) { EXPECT_EQ(failure_reason(GetParam().error), GetParam().reason); }

INSTANTIATE_TEST_SUITE_P(Table, FailureReason,
                         testing::Values(ReasonCase{"permission_denied", EACCES, "no-permission"},
                                         ReasonCase{"not_permitted", EPERM, "no-permission"},
                                         ReasonCase{"read_only_file_system", EROFS, "no-permission"},
                                         ReasonCase{"disk_full", ENOSPC, "no-space"},
                                         ReasonCase{"quota", EDQUOT, "no-space"},
                                         ReasonCase{"not_a_folder", ENOTDIR, "not-a-folder"},
                                         ReasonCase{"input_output", EIO, "failed"},
                                         ReasonCase{"too_large", EFBIG, "failed"}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
