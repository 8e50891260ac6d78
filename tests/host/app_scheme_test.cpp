// What the app's scheme answers: the method rule and the content security
// policy, each as a table, and the policy the host sends against the one the
// page build wrote into the embedded document.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "core/app_scheme.h"
#include "core/assets.h"
#include "core/build_config.h"

// Checks the answers the app's scheme gives: which request methods are served, and how the update
// origin is put into the content security policy. Both are tables of pure function calls, one row
// per test. A last test builds the real policy from the build configuration, unpacks the embedded
// start page and compares the policy text found there. That test needs the generated page table,
// which is declared outside the unnamed namespace because a declaration inside it would name a
// different function, local to this file.
qingchuan::core::AssetTable page_assets();

namespace {

using namespace qingchuan::core;

struct MethodCase {
  const char* name;
  const char* method;
  // Three outcomes are possible in this table: the file with its headers, the headers alone, or a
  // refusal.
  MethodAnswer answer;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const MethodCase& row, std::ostream* out) { *out << row.name; }

// Lets Google Test make one test per method, so a failure names the method's row.
class SchemeMethod : public testing::TestWithParam<MethodCase> {};

// The method is matched as an exact string, with no trimming or change of case: "GET" is served,
// "GET " and "get" are refused, and so is an empty method.
TEST_P(SchemeMethod, GetGetsTheFileHeadItsHeadersAndNothingElseIsServed) {
  EXPECT_EQ(answer_for_method(GetParam().method), GetParam().answer) << GetParam().method;
}

INSTANTIATE_TEST_SUITE_P(Table, SchemeMethod,
                         testing::Values(MethodCase{"get", "GET", MethodAnswer::kHeadersAndBody},
                                         MethodCase{"head", "HEAD", MethodAnswer::kHeadersOnly},
                                         MethodCase{"post", "POST", MethodAnswer::kRefuse},
                                         MethodCase{"put", "PUT", MethodAnswer::kRefuse},
                                         MethodCase{"options", "OPTIONS", MethodAnswer::kRefuse},
                                         // WebKit upper-cases the standard methods; any other spelling is a custom one.
                                         MethodCase{"lowercase_get", "get", MethodAnswer::kRefuse},
                                         MethodCase{"get_with_blank", "GET ", MethodAnswer::kRefuse},
                                         MethodCase{"none", "", MethodAnswer::kRefuse}),
                         [](const auto& row) { return std::string(row.param.name); });

struct PolicyCase {
  const char* name;
  // Text with zero or more {updateServiceOrigin} places; a template without one is itself an error
  // in this table.
  const char* policy_template;
  const char* origin;
  // The complete policy expected, or nullopt when the template or the origin is refused; there is
  // no partly filled result.
  std::optional<std::string> policy;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const PolicyCase& row, std::ostream* out) { *out << row.name; }

// Used by the table rows; the TEST of the same name below is a separate suite without parameters.
class ContentPolicy : public testing::TestWithParam<PolicyCase> {};

TEST_P(ContentPolicy, FillsInABareUpdateOriginOnly) {
  EXPECT_EQ(content_security_policy(GetParam().policy_template, GetParam().origin), GetParam().policy)
      << GetParam().origin;
}

// The place sits in the middle, so the rows also check that the text after it survives.
constexpr const char* kTemplate = "default-src 'none'; connect-src 'self' {updateServiceOrigin}; form-action 'none'";

INSTANTIATE_TEST_SUITE_P(
    Table, ContentPolicy,
    testing::Values(
        PolicyCase{"https_origin", kTemplate, "https://update.qingchuan.invalid",
                   "default-src 'none'; connect-src 'self' https://update.qingchuan.invalid; form-action 'none'"},
        PolicyCase{"loopback_with_port", kTemplate, "http://127.0.0.1:8123",
                   "default-src 'none'; connect-src 'self' http://127.0.0.1:8123; form-action 'none'"},
        PolicyCase{"every_place_filled", "connect-src {updateServiceOrigin}; img-src {updateServiceOrigin}",
                   "https://u.example", "connect-src https://u.example; img-src https://u.example"},
        PolicyCase{"no_place_for_the_origin", "default-src 'none'", "https://u.example", std::nullopt},
        PolicyCase{"empty_origin", kTemplate, "", std::nullopt},
        PolicyCase{"adds_a_directive", kTemplate, "https://u.example; script-src *", std::nullopt},
        PolicyCase{"adds_a_source", kTemplate, "https://u.example 'unsafe-eval'", std::nullopt},
        PolicyCase{"a_second_policy", kTemplate, "https://u.example,script-src", std::nullopt},
        PolicyCase{"keyword", kTemplate, "'unsafe-inline'", std::nullopt},
        PolicyCase{"wildcard_host", kTemplate, "https://*.example", std::nullopt},
        PolicyCase{"whole_scheme", kTemplate, "https:", std::nullopt},
        PolicyCase{"no_host", kTemplate, "https://", std::nullopt},
        PolicyCase{"path", kTemplate, "https://u.example/api", std::nullopt},
        PolicyCase{"trailing_slash", kTemplate, "https://u.example/", std::nullopt},
        PolicyCase{"empty_port", kTemplate, "https://u.example:", std::nullopt},
        PolicyCase{"wildcard_port", kTemplate, "https://u.example:*", std::nullopt},
        PolicyCase{"user_info", kTemplate, "https://me@u.example", std::nullopt},
        PolicyCase{"uppercase_host", kTemplate, "https://U.example", std::nullopt},
        PolicyCase{"other_scheme", kTemplate, "wss://u.example", std::nullopt},
        PolicyCase{"line_break", kTemplate, "https://u.example\nX: y", std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

// The header and the page's policy element must be the same string: both are
// enforced, so a source allowed in only one of them is still refused by the other.
TEST(ContentPolicy, TheEmbeddedPageCarriesThePolicyTheHostSends) {
  // Uses the same template and origin constants as the build, so a bad configuration fails here
  // and not just in invented rows.
  const auto sent = content_security_policy(qingchuan::build::kContentPolicyTemplate, qingchuan::build::kUpdateOrigin);
  // Must stop the test on failure, since *sent is read further down.
  ASSERT_TRUE(sent.has_value()) << "build-config.json: invalid policy template or update origin";
  // The table object is a temporary that ends with this statement, so the entry pointed to has to
  // live outside it.
  const auto* index = find_asset(page_assets(), "/index.html");
  ASSERT_NE(index, nullptr);
  const auto page = decompress(*index);
  ASSERT_TRUE(page.has_value());
  // Must match the page's markup to the letter, including attribute order and spacing; a build
  // that writes the element differently fails the search below.
  const std::string opening = "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  const auto start = page->find(opening);
  ASSERT_NE(start, std::string::npos) << "the page has no policy element";
  // The policy quotes its keywords with single quotes, so the first double quote after the opening
  // ends the attribute. The search starts behind the opening to skip the quotes inside it.
  const auto end = page->find('"', start + opening.size());
  // The opening is 52 characters long: found at 100, it puts the policy at 152, and a closing
  // quote at 200 gives a length of 200 - 100 - 52 = 48.
  EXPECT_EQ(page->substr(start + opening.size(), end - start - opening.size()), *sent);
  // Equality alone would also hold if both sides had lost the origin, so its presence is checked
  // separately.
  EXPECT_NE(sent->find(std::string(qingchuan::build::kUpdateOrigin)), std::string::npos);
}

}  // namespace
