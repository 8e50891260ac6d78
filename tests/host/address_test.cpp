// The navigation rule, the scheme's request mapping and the link policy, each
// as a table; every row is its own test case.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "core/address.h"

namespace {

using namespace qingchuan::core;

// Runs fixed addresses through five address functions and compares each answer with the one
// written in the row. Each table takes the same path: the instantiation hands over a row, the
// parameterized test passes its address to one function, and the lambda turns the row's name into
// part of the test's name. Names must therefore be unique within a table and hold just letters,
// digits and underscores. The tests share no changing state, so their order does not matter; one
// extra test chains the mail cleaning with the link rule.
struct NavigationCase {
  const char* name;
  const char* uri;
  bool allowed;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const NavigationCase& row, std::ostream* out) { *out << row.name; }

// Needs no members: GetParam() delivers the row, and Google Test builds a new fixture object for
// each one.
class NavigationRule : public testing::TestWithParam<NavigationCase> {};

TEST_P(NavigationRule, OnlyTheAppsOwnOriginLoads) {
  // The address is added to the failure message because PrintTo shows nothing but the row's name.
  EXPECT_EQ(is_app_address(GetParam().uri), GetParam().allowed) << GetParam().uri;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, NavigationRule,
    testing::Values(
        NavigationCase{"start_page", "qingchuan://app/index.html", true},
        NavigationCase{"root", "qingchuan://app/", true},
        NavigationCase{"bare_origin", "qingchuan://app", true},
        NavigationCase{"query_and_fragment", "qingchuan://app/index.html?tab=reading#top", true},
        NavigationCase{"uppercase_scheme", "QINGCHUAN://app/index.html", true},
        NavigationCase{"own_blob", "blob:qingchuan://app/1b4e28ba-2fa1-11d2-883f-0016d3cca427", true},
        NavigationCase{"blob_without_path", "blob:qingchuan://app", false},
        NavigationCase{"other_origins_blob", "blob:https://example.com/1b4e28ba", false},
        NavigationCase{"blob_of_lookalike_host", "blob:qingchuan://app.evil/1", false},
        NavigationCase{"other_host", "qingchuan://other/index.html", false},
        NavigationCase{"host_prefix", "qingchuan://apple/index.html", false},
        NavigationCase{"host_suffix", "qingchuan://app.example.com/", false},
        NavigationCase{"uppercase_host", "qingchuan://APP/index.html", false},
        NavigationCase{"port", "qingchuan://app:80/index.html", false},
        NavigationCase{"user_info", "qingchuan://user@app/index.html", false},
        NavigationCase{"single_slash", "qingchuan:/app/index.html", false},
        NavigationCase{"https", "https://example.com/", false},
        NavigationCase{"http_loopback", "http://127.0.0.1:8080/", false},
        NavigationCase{"file", "file:///etc/passwd", false},
        NavigationCase{"data", "data:text/html,<script>alert(1)</script>", false},
        NavigationCase{"javascript", "javascript:alert(1)", false},
        NavigationCase{"about_blank", "about:blank", false},
        NavigationCase{"about_srcdoc", "about:srcdoc", false},
        NavigationCase{"embedded_newline", "qingchuan://app/\nindex.html", false},
        NavigationCase{"embedded_space", "qingchuan://app /index.html", false},
        NavigationCase{"backslash", "qingchuan://app\\evil/", false},
        NavigationCase{"empty", "", false},
        NavigationCase{"scheme_only", "qingchuan:", false}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

struct RequestCase {
  const char* name;
  const char* uri;
  // The path expected as a key for the asset table, with its leading slash and its percent escapes
  // decoded; nullopt means the request is refused, which differs from a path that merely has no
  // file.
  std::optional<std::string> path;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const RequestCase& row, std::ostream* out) { *out << row.name; }

// Separate from NavigationRule because a fixture class is tied to one row type, and this table
// expects an optional path instead of a yes or no.
class SchemeRequest : public testing::TestWithParam<RequestCase> {};

TEST_P(SchemeRequest, MapsToAnEmbeddedPathOrIsRefused) {
  EXPECT_EQ(asset_path_for(GetParam().uri), GetParam().path) << GetParam().uri;
}

// The refused rows come in plain and encoded pairs where spelling could hide something: "..", for
// instance, is refused both as written and as "%2e%2e", even though "/assets/../index.html" would
// resolve to an existing page. An encoded NUL or backslash is refused as well, and so is an escape
// that is cut short ("%2") or not hexadecimal ("%zz"), instead of being passed on literally.
INSTANTIATE_TEST_SUITE_P(
    Table, SchemeRequest,
    testing::Values(RequestCase{"start_page", "qingchuan://app/index.html", "/index.html"},
                    RequestCase{"root_is_start_page", "qingchuan://app/", "/index.html"},
                    RequestCase{"bare_origin_is_start_page", "qingchuan://app", "/index.html"},
                    RequestCase{"nested", "qingchuan://app/assets/icons/icon-192.png", "/assets/icons/icon-192.png"},
                    RequestCase{"query_dropped", "qingchuan://app/sw.js?v=2", "/sw.js"},
                    RequestCase{"fragment_dropped", "qingchuan://app/index.html#today", "/index.html"},
                    RequestCase{"percent_encoded_chinese", "qingchuan://app/%E6%95%B0%E6%8D%AE/%E8%AF%B4%E6%98%8E.txt",
                                "/数据/说明.txt"},
                    RequestCase{"other_host", "qingchuan://evil/index.html", std::nullopt},
                    RequestCase{"port", "qingchuan://app:1/index.html", std::nullopt},
                    RequestCase{"other_scheme", "https://app/index.html", std::nullopt},
                    RequestCase{"dot_dot", "qingchuan://app/assets/../index.html", std::nullopt},
                    RequestCase{"encoded_dot_dot", "qingchuan://app/assets/%2e%2e/index.html", std::nullopt},
                    RequestCase{"dot_segment", "qingchuan://app/./index.html", std::nullopt},
                    RequestCase{"double_slash", "qingchuan://app//index.html", std::nullopt},
                    RequestCase{"encoded_nul", "qingchuan://app/index.html%00.png", std::nullopt},
                    RequestCase{"encoded_backslash", "qingchuan://app/assets%5c..%5cindex.html", std::nullopt},
                    RequestCase{"broken_escape", "qingchuan://app/index%2", std::nullopt},
                    RequestCase{"non_hex_escape", "qingchuan://app/index%zz.html", std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

struct LinkCase {
  const char* name;
  const char* uri;
  // One of the two outcomes this table expects: hand the address to an outside program, or do
  // nothing with it.
  NewWindowAction action;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const LinkCase& row, std::ostream* out) { *out << row.name; }

// Carries LinkCase rows, whose expected value is an action and not a boolean as in the navigation
// table.
class LinkPolicy : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkPolicy, NewWindowRequests) {
  EXPECT_EQ(decide_new_window(GetParam().uri), GetParam().action) << GetParam().uri;
}

// Short names keep each table row on one line.
constexpr auto kOpen = NewWindowAction::kOpenExternally;
// Also the expected answer in NothingLeftIsRefused further down, so it cannot move into the table.
constexpr auto kRefuse = NewWindowAction::kRefuse;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, LinkPolicy,
    testing::Values(LinkCase{"https", "https://qingchuan.invalid/credits", kOpen},
                    LinkCase{"http", "http://example.com/", kOpen},
                    LinkCase{"uppercase_https", "HTTPS://example.com/", kOpen},
                    LinkCase{"https_chinese_path", "https://example.com/%E6%99%B4", kOpen},
                    LinkCase{"mailto", "mailto:parent@example.com?subject=%E6%99%B4", kOpen},
                    LinkCase{"tel", "tel:+861012345678", kOpen},
                    LinkCase{"https_without_host", "https:///path", kRefuse},
                    LinkCase{"https_without_slashes", "https:example.com", kRefuse},
                    LinkCase{"empty_mailto", "mailto:", kRefuse},
                    LinkCase{"empty_tel", "tel:", kRefuse},
                    LinkCase{"javascript", "javascript:alert(1)", kRefuse},
                    LinkCase{"file", "file:///home/user/.bashrc", kRefuse},
                    LinkCase{"data", "data:text/html;base64,PHNjcmlwdD4=", kRefuse},
                    LinkCase{"foreign_blob", "blob:https://example.com/uuid", kRefuse},
                    LinkCase{"own_blob", "blob:qingchuan://app/uuid", kRefuse},
                    LinkCase{"own_scheme", "qingchuan://app/index.html", kRefuse},
                    LinkCase{"custom_scheme", "steam://run/1", kRefuse},
                    LinkCase{"ftp", "ftp://example.com/", kRefuse},
                    LinkCase{"about_blank", "about:blank", kRefuse},
                    LinkCase{"relative", "/index.html", kRefuse},
                    LinkCase{"newline_in_address", "https://example.com/\n--help", kRefuse},
                    LinkCase{"leading_space", " https://example.com/", kRefuse},
                    LinkCase{"empty", "", kRefuse}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

struct HandlerCase {
  const char* name;
  const char* uri;
  // The full address expected after cleaning, compared byte for byte, so kept fields must stay in
  // their order and keep their percent escapes.
  const char* handed_on;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const HandlerCase& row, std::ostream* out) { *out << row.name; }

// Shares its name with the plain TEST below, which Google Test keeps apart because the
// instantiated suite gets the prefix "Table/".
class AddressForHandler : public testing::TestWithParam<HandlerCase> {};

// Fields are kept by a list of known names, not dropped by a list of bad ones: "x-mailer=1" goes
// although it attaches nothing. The name is compared after decoding and without regard to case, so
// "%61ttach" and "ATTACH" are both recognised as "attach".
TEST_P(AddressForHandler, MailAddressesLoseEverythingThatCouldAttachAFile) {
  EXPECT_EQ(address_for_handler(GetParam().uri), GetParam().handed_on);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AddressForHandler,
    testing::Values(
        HandlerCase{"plain_mailto", "mailto:parent@example.com", "mailto:parent@example.com"},
        HandlerCase{"message_fields_kept", "mailto:a@example.com?subject=%E6%99%B4&body=hi&cc=b@example.com",
                    "mailto:a@example.com?subject=%E6%99%B4&body=hi&cc=b@example.com"},
        HandlerCase{"attach_dropped", "mailto:a@example.com?subject=hi&attach=/home/u/.ssh/id_rsa",
                    "mailto:a@example.com?subject=hi"},
        HandlerCase{"attachment_dropped", "mailto:a@example.com?attachment=file:///etc/passwd&body=hi",
                    "mailto:a@example.com?body=hi"},
        HandlerCase{"uppercase_attach_dropped", "mailto:a@example.com?ATTACH=/etc/passwd", "mailto:a@example.com"},
        HandlerCase{"encoded_attach_dropped", "mailto:a@example.com?%61ttach=/etc/passwd", "mailto:a@example.com"},
        HandlerCase{"unknown_field_dropped", "mailto:a@example.com?x-mailer=1&to=b@example.com",
                    "mailto:a@example.com?to=b@example.com"},
        HandlerCase{"only_attach_leaves_no_query", "mailto:?attach=/etc/passwd", "mailto:"},
        HandlerCase{"uppercase_scheme", "MAILTO:a@example.com?Attach=/etc/passwd&Subject=hi",
                    "MAILTO:a@example.com?Subject=hi"},
        HandlerCase{"https_unchanged", "https://example.com/?attach=1", "https://example.com/?attach=1"},
        HandlerCase{"tel_unchanged", "tel:+861012345678", "tel:+861012345678"}),
    [](const auto& row) { return std::string(row.param.name); });

// What is left after cleaning still goes through the link rule: a mail
// address that was nothing but an attachment is not opened at all.
TEST(AddressForHandler, NothingLeftIsRefused) {
  // The inner call yields "mailto:", the same text as the empty_mailto row of the link table.
  // Cleaning has to come before the decision, because the decision must be about the address that
  // would really be handed on.
  EXPECT_EQ(decide_new_window(address_for_handler("mailto:?attach=/etc/passwd")), kRefuse);
}

struct LogCase {
  const char* name;
  // A std::string, unlike the other tables' const char*, because one row contains a NUL byte and
  // others are built at run time.
  std::string uri;
  std::string logged;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const LogCase& row, std::ostream* out) { *out << row.name; }

// Holds LogCase rows; the strings are owned by the row, so they stay valid while the test runs.
class AddressForLog : public testing::TestWithParam<LogCase> {};

// The limit is 200 bytes of the address; the "..." and the original byte count come on top of it.
TEST_P(AddressForLog, ShortAndOnOneLine) { EXPECT_EQ(address_for_log(GetParam().uri), GetParam().logged); }

INSTANTIATE_TEST_SUITE_P(Table, AddressForLog,
                         testing::Values(LogCase{"short_kept", "https://example.com/", "https://example.com/"},
                                         LogCase{"exactly_200_kept", "https://" + std::string(192, 'a'),
                                                 "https://" + std::string(192, 'a')},
                                         LogCase{"megabyte_cut", "https://" + std::string(1 << 20, 'a'),
                                                 "https://" + std::string(192, 'a') + "... (1048584 bytes)"},
                                         LogCase{"cut_between_characters", std::string(199, 'a') + "晴",
                                                 std::string(199, 'a') + "... (202 bytes)"},
                                         LogCase{"newline_escaped", "https://example.com/\nforged line",
                                                 "https://example.com/\\x0aforged line"},
                                         LogCase{"nul_and_del_escaped", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
