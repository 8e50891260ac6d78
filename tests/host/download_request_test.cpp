// The page's download.save call as the host reads it, and the answer it gives.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "core/download_request.h"

namespace {

using namespace qingchuan::core;

struct RequestCase {
  const char* name;
  // The params as JSON text, the form in which a BridgeDelegation carries them to the host.
  std::string params;
  std::optional<std::string> file_name;  // nothing when the call is refused
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const RequestCase& row, std::ostream* out) { *out << row.name; }

class DownloadRequestParams : public testing::TestWithParam<RequestCase> {};

// Every accepted row uses this address, which is why the test can compare with it directly. A new
// accepted row with another address would need a field of its own.
constexpr const char* kBlob = "blob:qingchuan://app/1b4e28ba-2fa1-11d2-883f-0016d3cca427";

TEST_P(DownloadRequestParams, AcceptsOnlyTheAppsOwnBlobAndATextName) {
  const auto request = parse_download_request(GetParam().params);
  ASSERT_EQ(request.has_value(), GetParam().file_name.has_value());
  // The assertion above has shown that both sides agree, so a refused row is finished here, and
  // below this line both optionals hold a value.
  if (!request) return;
  EXPECT_EQ(request->address, kBlob);
  // The name arrives as the page gave it, with a NUL or a newline still in it. Cleaning is left to
  // the placement, which runs it before using the name.
  EXPECT_EQ(request->name, *GetParam().file_name);
}

std::string call(const std::string& address, const std::string& name_json) {
  return R"({"address":")" + address + R"(","name":)" + name_json + "}";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, DownloadRequestParams,
    testing::Values(
        RequestCase{"backup", call(kBlob, R"("晴川历设置_小雨_20261215.json")"), "晴川历设置_小雨_20261215.json"},
        RequestCase{"name_with_nul_arrives_whole", call(kBlob, R"("a\u0000b.csv")"), std::string("a\0b.csv", 7)},
        RequestCase{"name_with_newline", call(kBlob, R"("a\nb.csv")"), "a\nb.csv"},
        RequestCase{"page_address", call("qingchuan://app/index.html", R"("a.csv")"), std::nullopt},
        RequestCase{"foreign_blob", call("blob:https://example.com/1b4e28ba", R"("a.csv")"), std::nullopt},
        RequestCase{"file_address", call("file:///etc/passwd", R"("a.csv")"), std::nullopt},
        RequestCase{"name_not_text", call(kBlob, "42"), std::nullopt},
        RequestCase{"name_missing", R"({"address":"blob:qingchuan://app/1"})", std::nullopt},
        RequestCase{"address_missing", R"({"name":"a.csv"})", std::nullopt},
        RequestCase{"array", R"(["blob:qingchuan://app/1","a.csv"])", std::nullopt},
        RequestCase{"null", "null", std::nullopt},
        RequestCase{"not_json", "{address:", std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

TEST(DownloadReport, SavedNamesTheFileAndTheFolder) {
  // The whole text is compared, so the key order and the absence of spaces count. The fields not
  // set here, `reason` and `error`, must not appear in the answer.
  EXPECT_EQ(report_json({.ok = true, .name = "阅读记录_20260805 (1).csv", .folder = "/home/小雨/Downloads"}),
            R"({"folder":"/home/小雨/Downloads","name":"阅读记录_20260805 (1).csv","ok":true})");
}

TEST(DownloadReport, FailedGivesTheReasonAndTheSystemsMessage) {
  // Here `name` is left out, since no file was made. `reason` is the fixed word that
  // failure_reason gives, and `error` the system's own wording.
  EXPECT_EQ(
      report_json({.ok = false, .folder = "/root/Downloads", .reason = "no-space", .error = "No space left on device"}),
      R"({"error":"No space left on device","folder":"/root/Downloads","ok":false,"reason":"no-space"})");
}

TEST(DownloadReport, AFolderThatIsNotUtf8StillGivesAnAnswer) {
  // A folder name on Linux is just bytes, while JSON has to be valid text. The stray byte ff
  // becomes U+FFFD, written ef bf bd, and the rest of the path stays readable.
  const auto json = report_json({.ok = false, .folder = "/home/\xff/Downloads", .reason = "failed", .error = "x"});
  EXPECT_NE(json.find("\"folder\":\"/home/\xef\xbf\xbd/Downloads\""), std::string::npos) << json;
}

}  // namespace
