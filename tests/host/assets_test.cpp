// The asset table against the folder it was generated from: every file there,
// nothing else, and the same bytes after decompression.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "core/assets.h"

// Compares generated asset tables with the folders they came from, and checks lookup and
// decompression on their own. The folder is read into a map from path to bytes, then each path is
// looked up in the table, unpacked and compared. The same helper serves the small fixture table
// and the real page build. The remaining tests use the fixture table to pin sort order, exact
// lookup and the refusal of damaged entries.
qingchuan::core::AssetTable fixture_assets();
qingchuan::core::AssetTable page_assets();

namespace {

namespace fs = std::filesystem;
using qingchuan::core::AssetTable;
using qingchuan::core::decompress;
using qingchuan::core::find_asset;

std::map<std::string, std::string> read_folder(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Folders are visited too but have no entry of their own in the table.
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // Gives forward slashes and UTF-8, the form of the table's paths, so a name such as 数据/说明.txt
    // compares equal.
    const auto relative = fs::relative(entry.path(), root).generic_u8string();
    // The UTF-8 string has a different character type, so it is copied byte by byte; the added
    // slash turns "index.html" into "/index.html".
    files["/" + std::string(relative.begin(), relative.end())] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// Returns void because Google Test's ASSERT macros need it; a failed one leaves this helper at
// once.
void expect_table_matches_folder(AssetTable table, const fs::path& folder) {
  const auto files = read_folder(folder);
  // Without this, a wrong folder and an empty table would agree with each other.
  ASSERT_FALSE(files.empty()) << folder;
  // Equal counts, together with each file being found below, leave no room for extra entries under
  // other paths.
  ASSERT_EQ(table.size(), files.size());
  for (const auto& [path, bytes] : files) {
    const auto* asset = find_asset(table, path);
    ASSERT_NE(asset, nullptr) << path << " is missing from the table";
    const auto unpacked = decompress(*asset);
    ASSERT_TRUE(unpacked.has_value()) << path;
    EXPECT_EQ(*unpacked, bytes) << path << " differs after decompression";
  }
}

TEST(Assets, FixtureTableHoldsEveryFileByteExact) { expect_table_matches_folder(fixture_assets(), QC_FIXTURE_DIR); }

// The page build embedded in the executable; it may have been rebuilt since,
// in which case the host must be rebuilt too, and this test says so.
TEST(Assets, PageTableHoldsEveryFileOfThePageBuild) { expect_table_matches_folder(page_assets(), QC_PAGE_DIR); }

TEST(Assets, TableIsSortedByPathSoLookupsFindEveryEntry) {
  const auto table = fixture_assets();
  // Equal neighbours also count as sorted, so this does not detect a path listed twice.
  EXPECT_TRUE(std::ranges::is_sorted(table, {}, &qingchuan::core::EmbeddedAsset::path));
}

TEST(Assets, LookupIsExact) {
  const auto table = fixture_assets();
  // Near misses: no leading slash, other case, a shortened name, a trailing slash, and folders.
  // Even "/" is not found, because mapping it to the start page is the job of the address rule.
  for (const char* path : {"", "/", "index.html", "/INDEX.HTML", "/index.htm", "/index.html/", "/assets", "/assets/",
                           "/数据", "/nonexistent.js"}) {
    EXPECT_EQ(find_asset(table, path), nullptr) << path;
  }
  EXPECT_NE(find_asset(table, "/数据/说明.txt"), nullptr);
  // An empty file still has an entry, so it differs from a missing one.
  EXPECT_NE(find_asset(table, "/empty.txt"), nullptr);
}

TEST(Assets, DamagedBytesAreReportedNotServed) {
  const auto* real = find_asset(fixture_assets(), "/index.html");
  ASSERT_NE(real, nullptr);
  const std::uint8_t garbage[] = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x11};
  struct Case {
    const char* name;
    // Filled in the order path, compressed bytes, compressed size, unpacked size.
    qingchuan::core::EmbeddedAsset asset;
  } cases[] = {
      {"garbage bytes", {"/x", garbage, sizeof garbage, 10}},
      {"truncated stream", {"/x", real->compressed, real->compressed_size / 2, real->size}},
      {"recorded size too small", {"/x", real->compressed, real->compressed_size, real->size - 1}},
      {"recorded size too large", {"/x", real->compressed, real->compressed_size, real->size + 1}},
  };
  // The recorded size must match exactly: an intact stream is refused when the size is off by one
  // in either direction.
  for (const auto& c : cases) EXPECT_FALSE(decompress(c.asset).has_value()) << c.name;
}

}  // namespace
