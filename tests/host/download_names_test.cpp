/*
 * Checks how a name suggested for a download becomes a file name, and how a number is added when
 * that name is taken. The tables feed sanitize_download_name and numbered_name one row at a time
 * and compare the whole result. Two separate tests cover what a table shows badly: a sweep over
 * the control characters, and a name too long to keep. Expected values are exact bytes, so a
 * character that is replaced instead of dropped fails as well.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/download_names.h"

namespace {

using namespace qingchuan::core;

struct NameCase {
  const char* name;
  // A std::string with an explicit length where a NUL is inside, because a plain literal would end
  // there: "a\0b.txt" is 7 bytes. Literals such as "a\xc2\x85" "b.txt" are split because the b
  // would otherwise be read as part of the hex escape.
  std::string suggested;
  std::string expected;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const NameCase& row, std::ostream* out) { *out << row.name; }

class SanitizeDownloadName : public testing::TestWithParam<NameCase> {};

// Separators are dropped, not replaced, and leading dots go too: "../../.bashrc" loses its
// slashes, then its five dots, and leaves "bashrc". When nothing remains, as with "///", the name
// is "download".
TEST_P(SanitizeDownloadName, KeepsTheNameButNothingHarmful) {
  EXPECT_EQ(sanitize_download_name(GetParam().suggested), GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, SanitizeDownloadName,
    testing::Values(
        NameCase{"chinese_csv", "阅读记录_20260805.csv", "阅读记录_20260805.csv"},
        NameCase{"chinese_json", "晴川历设置_我_20260805.json", "晴川历设置_我_20260805.json"},
        NameCase{"emoji_kept", "⏰提醒.txt", "⏰提醒.txt"},
        NameCase{"slash_removed", "../../.bashrc", "bashrc"},
        NameCase{"absolute_path", "/etc/passwd", "etcpasswd"},
        NameCase{"backslash_removed", "..\\..\\boot.ini", "boot.ini"},
        NameCase{"control_chars_removed", std::string("a\x01\tb\nc\x7f.txt"), "abc.txt"},
        NameCase{"nul_removed", std::string("a\0b.txt", 7), "ab.txt"},
        NameCase{"nul_keeps_what_follows", std::string("晴川历设置_小雨\0_20261215.json", 37), "晴川历设置_小雨_20261215.json"},
        NameCase{"newline_in_chinese_name", "阅读\n记录\r.csv", "阅读记录.csv"},
        NameCase{"c1_control_removed", "a\xc2\x85" "b.txt", "ab.txt"},
        NameCase{"invalid_utf8_dropped", "\xff\xfe名\xe5.txt", "名.txt"},
        NameCase{"overlong_slash_dropped", "a\xc0\xaf" "b.txt", "ab.txt"},
        NameCase{"surrogate_dropped", "a\xed\xa0\x80" "b.txt", "ab.txt"},
        NameCase{"leading_dots_and_blanks", " ..hidden.txt ", "hidden.txt"},
        NameCase{"only_dots", "..", "download"},
        NameCase{"empty", "", "download"},
        NameCase{"only_separators", "///", "download"},
        NameCase{"inner_spaces_kept", "my notes.txt", "my notes.txt"}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// Every C0 character, DEL and every C1 character (U+0080..U+009F), one by one.
TEST(SanitizeDownloadName, EveryControlCharacterIsDropped) {
  std::vector<std::string> controls;
  // The count-and-character form makes a string of one character even for 0, so NUL is covered
  // too.
  for (int c = 0; c < 0x20; ++c) controls.emplace_back(1, static_cast<char>(c));
  controls.emplace_back("\x7f");
  // In UTF-8, U+0080 to U+009F are the byte C2 followed by 80 to 9F, so the loop counter is the
  // second byte itself.
  for (int c = 0x80; c < 0xa0; ++c) controls.push_back(std::string("\xc2") + static_cast<char>(c));
  for (const auto& control : controls) {
    EXPECT_EQ(sanitize_download_name("a" + control + "b.txt"), "ab.txt")
        << "control byte " << static_cast<int>(static_cast<unsigned char>(control.back()));
  }
}

TEST(SanitizeDownloadName, LongChineseNameIsCutAtACharacterBoundaryKeepingTheExtension) {
  std::string stem;
  for (int i = 0; i < 100; ++i) stem += "晴";  // 300 bytes
  const auto clean = sanitize_download_name(stem + ".csv");
  // The input is 300 + 4 = 304 bytes. The longest result made of whole characters is 78 * 3 + 4 =
  // 238 bytes, since 79 characters would give 241.
  EXPECT_LE(clean.size(), 240u);
  EXPECT_TRUE(clean.ends_with("晴.csv")) << clean;
  // Without the 4 bytes of ".csv" the rest must be a multiple of 3, the length of 晴 in UTF-8.
  EXPECT_EQ((clean.size() - 4) % 3, 0u) << "a character was split";
}

struct NumberedCase {
  const char* name;
  const char* file;
  // 0 stands for the first try and leaves the name unchanged; numbers show from 1 on.
  unsigned n;
  const char* expected;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const NumberedCase& row, std::ostream* out) { *out << row.name; }

class NumberedName : public testing::TestWithParam<NumberedCase> {};

// The last dot decides: "backup.tar.gz" becomes "backup.tar (1).gz". A name without a dot gets the
// number at its end.
TEST_P(NumberedName, NumberGoesBeforeTheExtension) {
  EXPECT_EQ(numbered_name(GetParam().file, GetParam().n), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, NumberedName,
                         testing::Values(NumberedCase{"zero_is_the_name", "阅读记录.csv", 0, "阅读记录.csv"},
                                         NumberedCase{"first", "阅读记录_20260805.csv", 1, "阅读记录_20260805 (1).csv"},
                                         NumberedCase{"twelfth", "a.json", 12, "a (12).json"},
                                         NumberedCase{"no_extension", "README", 2, "README (2)"},
                                         NumberedCase{"two_dots", "backup.tar.gz", 1, "backup.tar (1).gz"}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
