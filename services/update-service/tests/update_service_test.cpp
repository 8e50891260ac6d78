// The service's rules: version order, the releases file, the check answers and
// the cross-origin policy, each as a table of cases.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "check.h"
#include "releases.h"
#include "version.h"

namespace {

using namespace qingchuan::update;
using nlohmann::json;

struct CompareCase {
  const char* a;
  const char* b;
  int expected;  // sign of compare_versions(a, b)
};
void PrintTo(const CompareCase& c, std::ostream* out) { *out << c.a << " vs " << c.b; }

class VersionCompare : public testing::TestWithParam<CompareCase> {};

TEST_P(VersionCompare, OrdersNumerically) {
  const auto& c = GetParam();
  const auto a = parse_version(c.a);
  const auto b = parse_version(c.b);
  // Both texts have to parse before the optionals are dereferenced below.
  ASSERT_TRUE(a && b);
  const int result = compare_versions(*a, *b);
  // Only the sign of the result is promised, so it is reduced to -1, 0 or 1 before the check: a
  // result of 5 would give 1 - 0 = 1.
  EXPECT_EQ((result > 0) - (result < 0), c.expected) << c.a << " vs " << c.b;
}

INSTANTIATE_TEST_SUITE_P(Table, VersionCompare,
                         testing::Values(CompareCase{"1.10.0", "1.9.9", 1}, CompareCase{"1.9.9", "1.10.0", -1},
                                         CompareCase{"1.1.1", "1.1.1", 0}, CompareCase{"1.2", "1.2.0", 0},
                                         CompareCase{"1.2.0.1", "1.2", 1}, CompareCase{"2", "1.99.99", 1},
                                         CompareCase{"01.002", "1.2", 0}, CompareCase{"0.0.0", "0", 0},
                                         CompareCase{"999999999.0", "1000.0", 1}));

class VersionRefused : public testing::TestWithParam<const char*> {};

TEST_P(VersionRefused, IsNotAVersion) { EXPECT_FALSE(parse_version(GetParam()).has_value()) << GetParam(); }

// "1234567890" has ten digits and the dotted run has nine parts, each one past its limit. The last
// text begins with a full-width digit, whose UTF-8 bytes all lie outside '0' to '9'.
INSTANTIATE_TEST_SUITE_P(Table, VersionRefused,
                         testing::Values("", ".", "1.", ".1", "1..2", "v1.2", "1.2-beta", " 1.2", "1.2 ", "-1.0", "+1",
                                         "1.x", "1234567890", "1.2.3.4.5.6.7.8.9", "１.2"));

// The accepted side of the two limits whose refused side is in the table above.
TEST(Version, AcceptsEightPartsOfNineDigits) {
  const auto v = parse_version("999999999.1.2.3.4.5.6.7");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->parts.size(), 8u);
  EXPECT_EQ(v->parts.front(), 999999999u);
}

// The order of the desktop entries matters: 1.10.0 stands in the middle, so keeping the first or
// the last entry gives the wrong one, and a text comparison would choose 1.9.9. The web entry has
// no changelog and a plain http address; both must load. Several tables below depend on these
// versions.
const char* const kReleases = R"({"releases": [
  {"product": "qingchuan", "platform": "desktop", "version": "1.9.9", "changelog": "old", "downloadUrl": "https://x.invalid/1.9.9"},
  {"product": "qingchuan", "platform": "desktop", "version": "1.10.0", "changelog": "修复<b>打印</b>", "downloadUrl": "https://x.invalid/1.10.0"},
  {"product": "qingchuan", "platform": "desktop", "version": "1.2.0", "downloadUrl": "https://x.invalid/1.2.0"},
  {"product": "qingchuan", "platform": "web", "version": "1.1.1", "downloadUrl": "http://x.invalid/web"}
]})";

ReleaseTable table(const char* text = kReleases) {
  auto loaded = ReleaseTable::from_json(text);
  // ADD_FAILURE records the message but does not stop. The std::get below then throws
  // std::bad_variant_access, so a test never goes on with a table that failed to load.
  if (auto* problem = std::get_if<std::string>(&loaded)) ADD_FAILURE() << *problem;
  return std::get<ReleaseTable>(std::move(loaded));
}

TEST(Releases, KeepsTheNumericallyNewestPerPlatform) {
  const auto releases = table();
  const Release* desktop = releases.newest("qingchuan", "desktop");
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(desktop->version_text, "1.10.0");
  EXPECT_EQ(desktop->download_url, "https://x.invalid/1.10.0");
  ASSERT_NE(releases.newest("qingchuan", "web"), nullptr);
  // A changelog left out of the file reads as empty text and is no reason to refuse the entry.
  EXPECT_EQ(releases.newest("qingchuan", "web")->changelog, "");
  // A known product without a release for the platform gives a null pointer; knows_product is what
  // tells this apart from an unknown product.
  EXPECT_EQ(releases.newest("qingchuan", "android"), nullptr);
  EXPECT_TRUE(releases.knows_product("qingchuan"));
  EXPECT_FALSE(releases.knows_product("other"));
}

struct BadFileCase {
  const char* name;
  const char* text;
};
void PrintTo(const BadFileCase& c, std::ostream* out) { *out << c.name; }

class ReleasesRefused : public testing::TestWithParam<BadFileCase> {};

TEST_P(ReleasesRefused, GivesAMessage) {
  // from_json returns either the table or a text describing the problem; holding the text is what
  // counts as refused here.
  EXPECT_TRUE(std::holds_alternative<std::string>(ReleaseTable::from_json(GetParam().text))) << GetParam().name;
}

// Each entry that is an object has one fault and is otherwise valid, so nothing else can be the
// cause of the refusal. The script address needs the delimiter j because its text contains )"
// after alert(1, which would end a plain raw string early.
INSTANTIATE_TEST_SUITE_P(
    Table, ReleasesRefused,
    testing::Values(
        BadFileCase{"not JSON", "{"}, BadFileCase{"a list", "[]"}, BadFileCase{"no releases", "{}"},
        BadFileCase{"entry not an object", R"({"releases": [1]})"},
        BadFileCase{"bad version",
                    R"({"releases": [{"product":"q","platform":"web","version":"1.x","downloadUrl":"https://a"}]})"},
        BadFileCase{
            "script address",
            R"j({"releases": [{"product":"q","platform":"web","version":"1","downloadUrl":"javascript:alert(1)"}]})j"},
        BadFileCase{
            "changelog not text",
            R"({"releases": [{"product":"q","platform":"web","version":"1","downloadUrl":"https://a","changelog":5}]})"},
        BadFileCase{"uppercase platform",
                    R"({"releases": [{"product":"q","platform":"Web","version":"1","downloadUrl":"https://a"}]})"}));

struct CheckCase {
  const char* name;
  const char* body;
  int status;
  const char* expected;  // JSON the answer must equal
};
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

class Check : public testing::TestWithParam<CheckCase> {};

TEST_P(Check, Answers) {
  const auto& c = GetParam();
  const auto releases = table();
  const Reply reply = check_update(releases, c.body);
  EXPECT_EQ(reply.status, c.status) << c.name;
  // Both sides are parsed first, so the order of members and the spacing do not matter, while a
  // missing or additional member still fails.
  EXPECT_EQ(json::parse(reply.body), json::parse(c.expected)) << c.name << ": " << reply.body;
}

// The answers follow from kReleases. A client on web 2.0 is ahead of the newest release 1.1.1 and
// is told that version with no update. Android has no release, yet the answer is 200 because the
// product is known; only an unknown product gives 404. The changelog's markup comes back
// unchanged. A version given as the number 1.1 is refused, not turned into text.
INSTANTIATE_TEST_SUITE_P(
    Table, Check,
    testing::Values(
        CheckCase{
            "newer desktop release", R"({"product":"qingchuan","platform":"desktop","currentVersion":"1.9.9"})", 200,
            R"({"hasUpdate":true,"version":"1.10.0","changelog":"修复<b>打印</b>","downloadUrl":"https://x.invalid/1.10.0"})"},
        CheckCase{"already newest", R"({"product":"qingchuan","platform":"desktop","currentVersion":"1.10.0"})", 200,
                  R"({"hasUpdate":false,"version":"1.10.0"})"},
        CheckCase{"running a newer build", R"({"product":"qingchuan","platform":"web","currentVersion":"2.0"})", 200,
                  R"({"hasUpdate":false,"version":"1.1.1"})"},
        CheckCase{"platform without releases",
                  R"({"product":"qingchuan","platform":"android","currentVersion":"1.1.1"})", 200,
                  R"({"hasUpdate":false,"version":"1.1.1"})"},
        CheckCase{"other members are ignored",
                  R"({"product":"qingchuan","platform":"web","currentVersion":"1.0","x":[1]})", 200,
                  R"({"hasUpdate":true,"version":"1.1.1","changelog":"","downloadUrl":"http://x.invalid/web"})"},
        CheckCase{"unknown product", R"({"product":"other","platform":"web","currentVersion":"1.0"})", 404,
                  R"({"error":"unknown product"})"},
        CheckCase{"not JSON", "product=qingchuan", 400, R"({"error":"the request body is not JSON"})"},
        CheckCase{"empty body", "", 400, R"({"error":"the request body is not JSON"})"},
        CheckCase{"a list", "[]", 400, R"({"error":"the request body must be a JSON object"})"},
        CheckCase{"missing version", R"({"product":"qingchuan","platform":"web"})", 400,
                  R"({"error":"\"currentVersion\" must be text"})"},
        CheckCase{"version as a number", R"({"product":"qingchuan","platform":"web","currentVersion":1.1})", 400,
                  R"({"error":"\"currentVersion\" must be text"})"},
        CheckCase{"malformed version", R"({"product":"qingchuan","platform":"web","currentVersion":"latest"})", 400,
                  R"({"error":"\"currentVersion\" is not a version such as 1.2.3"})"},
        CheckCase{"platform with markup", R"({"product":"qingchuan","platform":"<web>","currentVersion":"1.0"})", 400,
                  R"({"error":"\"platform\" is not a platform name"})"},
        CheckCase{"product null", R"({"product":null,"platform":"web","currentVersion":"1.0"})", 400,
                  R"({"error":"\"product\" must be text"})"}));

TEST(Check, RefusesBodiesNestedPastSixteenLevels) {
  const auto releases = table();
  // The enclosing object is level one, so levels - 1 brackets go inside it: nested(16) has one
  // brace and 15 brackets. levels must be at least 1, or the subtraction wraps.
  const auto nested = [](std::size_t levels) {
    return R"({"product":"qingchuan","platform":"web","currentVersion":"1.1.1","x":)" + std::string(levels - 1, '[') +
           std::string(levels - 1, ']') + "}";
  };
  // The nested member is not one the check reads, so at the limit the request is answered
  // normally; one level more is refused whatever the member is called.
  EXPECT_EQ(check_update(releases, nested(16)).status, 200);
  const Reply refused = check_update(releases, nested(17));
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(json::parse(refused.body), json::parse(R"({"error":"the request body is nested too deeply"})"));
}

TEST(Cors, PreflightAllowsListedOriginsAskingForPost) {
  const CorsPolicy cors({"qingchuan://app", "http://127.0.0.1:8080"});
  const auto [status, headers] = cors.preflight("http://127.0.0.1:8080", "POST");
  EXPECT_EQ(status, 204);
  // The allowed origin is the single one that asked, not the whole list. Max-Age is in seconds, so
  // a browser may reuse this permission for up to ten minutes.
  const Headers expected{{"Vary", "Origin"},
                         {"Access-Control-Allow-Origin", "http://127.0.0.1:8080"},
                         {"Access-Control-Allow-Methods", "POST"},
                         {"Access-Control-Allow-Headers", "Content-Type"},
                         {"Access-Control-Max-Age", "600"}};
  EXPECT_EQ(headers, expected);
}

struct RefusedPreflight {
  const char* origin;
  const char* method;
};
// The quotes make an empty origin visible in the test output.
void PrintTo(const RefusedPreflight& c, std::ostream* out) { *out << c.method << " from '" << c.origin << "'"; }

class CorsRefused : public testing::TestWithParam<RefusedPreflight> {};

TEST_P(CorsRefused, AllowsNothing) {
  const CorsPolicy cors({"qingchuan://app"});
  const auto [status, headers] = cors.preflight(GetParam().origin, GetParam().method);
  EXPECT_EQ(status, 403);
  // A refusal carries no Access-Control header at all, and it is the absence of
  // Access-Control-Allow-Origin that makes a browser hold the request back.
  EXPECT_EQ(headers, (Headers{{"Vary", "Origin"}}));
}

INSTANTIATE_TEST_SUITE_P(Table, CorsRefused,
                         testing::Values(RefusedPreflight{"https://evil.invalid", "POST"}, RefusedPreflight{"", "POST"},
                                         RefusedPreflight{"qingchuan://app", "DELETE"},
                                         RefusedPreflight{"qingchuan://app.evil", "POST"},
                                         RefusedPreflight{"null", "POST"}));

// Vary: Origin is expected with and without permission: the answer depends on the asking origin,
// and a shared cache must not hand one origin's answer to another.
TEST(Cors, AnswersNameOnlyListedOrigins) {
  const CorsPolicy cors({"qingchuan://app"});
  EXPECT_EQ(cors.response_headers("qingchuan://app"),
            (Headers{{"Vary", "Origin"}, {"Access-Control-Allow-Origin", "qingchuan://app"}}));
  EXPECT_EQ(cors.response_headers("https://evil.invalid"), (Headers{{"Vary", "Origin"}}));
  EXPECT_EQ(cors.response_headers(""), (Headers{{"Vary", "Origin"}}));
}

}  // namespace
