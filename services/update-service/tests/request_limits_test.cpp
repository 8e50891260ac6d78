// The limits of a request checked outside the HTTP library: the screen of its
// head, the body collected up to its limit and the nesting of its JSON.
#include <gtest/gtest.h>

#include <string>

#include "json_nesting.h"
#include "request_limits.h"

namespace {

using namespace qingchuan::update;

// Small enough for the tables to reach each limit exactly and to go one past it. The budgets and
// statuses expected below are worked out from these numbers and have to change with them.
constexpr RequestLimits kLimits{.max_head_bytes = 256, .max_header_fields = 4, .max_body_bytes = 100};

// Each entry of the fields brings its own CRLF; the last one added here is the blank line that
// ends the head.
std::string head(const std::string& fields) { return "POST /api/update/check HTTP/1.1\r\n" + fields + "\r\n"; }

// A field that makes head(padding(size)) exactly size bytes long.
std::string padding(std::size_t size) { return "X: " + std::string(size - head("X: \r\n").size(), 'a') + "\r\n"; }

// The budget is the number of body bytes the screen must allow: a stated length as it stands,
// however many bytes have already arrived, twice max_body_bytes for a chunked body, and zero when
// neither header is there.
struct AcceptedCase {
  const char* name;
  std::string fields;
  std::string body;  // what arrived after the head
  std::size_t budget;
};
// GoogleTest finds this by argument-dependent lookup and names the parameter with it; without it a
// failing case would be shown as raw bytes.
void PrintTo(const AcceptedCase& c, std::ostream* out) { *out << c.name; }

class HeadAccepted : public testing::TestWithParam<AcceptedCase> {};

TEST_P(HeadAccepted, GivesItsSizeAndBodyBudget) {
  const auto& c = GetParam();
  // Head and body go in as one buffer, the way a single read may deliver them, so the screen has
  // to find the end of the head itself.
  const HeadScreen screen = screen_request_head(head(c.fields) + c.body, kLimits);
  const auto* accepted = std::get_if<AcceptedHead>(&screen);
  // ASSERT leaves the test on a null pointer, which the two checks below would otherwise
  // dereference.
  ASSERT_NE(accepted, nullptr) << c.name;
  EXPECT_EQ(accepted->head_bytes, head(c.fields).size()) << c.name;
  EXPECT_EQ(accepted->body_budget, c.budget) << c.name;
}

// The value "\t 007 " is trimmed and read as decimal 7. The chunked budget is 100 for the data
// plus 100 for the chunk lines. In padding(256) the head around the value takes 40 bytes, which
// leaves 216 letters.
INSTANTIATE_TEST_SUITE_P(
    Table, HeadAccepted,
    testing::Values(AcceptedCase{"no body", "Host: a\r\n", "", 0},
                    AcceptedCase{"body with its head", "Content-Length: 2\r\n", "{}", 2},
                    AcceptedCase{"more bytes than the length", "Content-Length: 2\r\n", "{}GET / HTTP/1.1\r\n", 2},
                    AcceptedCase{"length at the limit", "Content-Length: 100\r\n", "", 100},
                    AcceptedCase{"name in any case, blanks around the value", "content-LENGTH:\t 007 \r\n", "", 7},
                    AcceptedCase{"chunked: the limit and as much again for chunk lines",
                                 "Transfer-Encoding: Chunked\r\n", "2\r\n{}\r\n", 200},
                    AcceptedCase{"as many fields as allowed", "A: 1\r\nB: 2\r\nC: 3\r\nContent-Length: 1\r\n", "x", 1},
                    AcceptedCase{"head exactly at the limit", padding(256), "", 0}));

// Holds everything received, not just the fields, so that a case can leave its head unfinished or
// spoil the request line.
struct RefusedCase {
  const char* name;
  std::string received;
  int status;
};
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class HeadRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(HeadRefused, AnswersWithAnError) {
  const auto& c = GetParam();
  const HeadScreen screen = screen_request_head(c.received, kLimits);
  const auto* refusal = std::get_if<Reply>(&screen);
  ASSERT_NE(refusal, nullptr) << c.name;
  EXPECT_EQ(refusal->status, c.status) << c.name;
  // Only the quoted key is looked for, so the wording of a message can change without touching
  // this table.
  EXPECT_NE(refusal->body.find("\"error\""), std::string::npos) << c.name;
}

// 431 stands for a head with too many bytes or fields, 413 for a stated length above the limit,
// 400 for a head that is malformed or could be read in two ways; even two equal lengths are
// refused. 18446744073709551617 is 2^64 + 1 and would wrap to 1 in a 64-bit count. The NUL case
// passes an explicit length because a string built from the pointer alone would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Table, HeadRefused,
    testing::Values(
        RefusedCase{"unfinished head at the limit", "POST / HTTP/1.1\r\nX: " + std::string(256, 'a'), 431},
        RefusedCase{"finished head one byte past the limit", head(padding(257)), 431},
        RefusedCase{"one field too many", head("A: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\nE: 5\r\n"), 431},
        RefusedCase{"two equal lengths", head("Content-Length: 2\r\nContent-Length: 2\r\n") + "{}", 400},
        RefusedCase{"two different lengths", head("Content-Length: 2\r\ncontent-length: 50\r\n") + "{}", 400},
        RefusedCase{"negative length", head("Content-Length: -1\r\n"), 400},
        RefusedCase{"length with a sign", head("Content-Length: +2\r\n"), 400},
        RefusedCase{"length in hexadecimal", head("Content-Length: 0x10\r\n"), 400},
        RefusedCase{"two numbers as a length", head("Content-Length: 1 2\r\n"), 400},
        RefusedCase{"empty length", head("Content-Length:\r\n"), 400},
        RefusedCase{"length past the limit", head("Content-Length: 101\r\n"), 413},
        RefusedCase{"length past 64 bits", head("Content-Length: 18446744073709551617\r\n"), 413},
        RefusedCase{"length beside chunked", head("Content-Length: 2\r\nTransfer-Encoding: chunked\r\n") + "{}", 400},
        RefusedCase{"another transfer coding", head("Transfer-Encoding: gzip, chunked\r\n"), 400},
        RefusedCase{"chunked twice", head("Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n"), 400},
        RefusedCase{"line ended by a lone LF", head("X: 1\nContent-Length: 2\r\n") + "{}", 400},
        RefusedCase{"lone CR in a value", head("X: 1\rContent-Length: 2\r\n") + "{}", 400},
        RefusedCase{"NUL in the request line", std::string("POST /\0 HTTP/1.1\r\n\r\n", 21), 400},
        RefusedCase{"folded line", head("X: 1\r\n continued\r\n"), 400},
        RefusedCase{"blank before the colon", head("Content-Length : 2\r\n") + "{}", 400},
        RefusedCase{"line without a colon", head("Content-Length 2\r\n"), 400},
        RefusedCase{"empty name", head(": 2\r\n"), 400}));

// Each input is under 256 bytes and has no CRLF CRLF yet. The third lacks just its final LF. The
// last has bare LFs, which do not end a head; a lone LF inside a finished head is answered with
// 400 in the table above.
TEST(HeadScreen, WaitsForTheBlankLineBelowTheLimit) {
  for (const std::string received :
       {"", "POST / HTTP/1.1\r\n", "POST / HTTP/1.1\r\nHost: a\r\n\r", "POST / HTTP/1.1\r\nHost: a\n\n"}) {
    EXPECT_TRUE(std::holds_alternative<HeadIncomplete>(screen_request_head(received, kLimits))) << received;
  }
}

TEST(RefusalResponse, IsACompleteAnswerThatClosesTheConnection) {
  const Reply reply = error_reply(431, "the request head is too large");
  EXPECT_EQ(refusal_response(reply),
            "HTTP/1.1 431 Request Header Fields Too Large\r\n"
            "Content-Type: application/json\r\n"
            "Content-Length: " +
                std::to_string(reply.body.size()) +
                "\r\n"
                "Connection: close\r\n\r\n" +
                reply.body);
  // rfind with position 0 can match only at the very start, so these lines check the status line
  // and leave the rest open.
  EXPECT_EQ(refusal_response(error_reply(408, "late")).rfind("HTTP/1.1 408 Request Timeout\r\n", 0), 0u);
  EXPECT_EQ(refusal_response(error_reply(413, "large")).rfind("HTTP/1.1 413 Payload Too Large\r\n", 0), 0u);
  EXPECT_EQ(refusal_response(error_reply(400, "bad")).rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u);
}

TEST(LimitedBody, TakesPiecesUpToTheLimitAndNothingAfter) {
  LimitedBody body(10);
  // Both pieces are five bytes long and fill the limit of ten exactly, so the limit itself is
  // still allowed.
  EXPECT_TRUE(body.append("{\"a\":"));
  EXPECT_TRUE(body.append("\"bc\"}"));
  EXPECT_FALSE(body.too_large());
  EXPECT_EQ(body.text(), "{\"a\":\"bc\"}");

  EXPECT_FALSE(body.append("x"));
  EXPECT_TRUE(body.too_large());
  // Refusal is final: even an empty piece, which would fit by its size, is turned down once the
  // limit has been passed.
  EXPECT_FALSE(body.append(""));
  EXPECT_EQ(body.text(), "{\"a\":\"bc\"}");
}

TEST(LimitedBody, RefusesAPieceLargerThanTheWholeLimit) {
  LimitedBody body(4);
  EXPECT_FALSE(body.append("12345"));
  EXPECT_TRUE(body.too_large());
  // The piece is not cut to fit; none of its five bytes is kept.
  EXPECT_EQ(body.text(), "");
}

// max_depth is inclusive: text that opens exactly that many levels is still within it.
struct NestingCase {
  const char* name;
  std::string text;
  std::size_t max_depth;
  bool within;
};
void PrintTo(const NestingCase& c, std::ostream* out) { *out << c.name; }

class JsonNesting : public testing::TestWithParam<NestingCase> {};

TEST_P(JsonNesting, CountsBracketsOutsideStrings) {
  const auto& c = GetParam();
  EXPECT_EQ(json_nesting_within(c.text, c.max_depth), c.within) << c.name;
}

// The text at the limit opens { [ { [ and so reaches 4; one more [ makes 5. The siblings reach
// only 2, since each one closes before the next opens. In ["\\",[[]]] the second backslash is the
// escaped one, so the quote after it ends the string and the brackets count to 3; taking that
// quote as escaped would hide them and wrongly pass the limit of 2.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonNesting,
    testing::Values(NestingCase{"flat object", R"({"a":1})", 1, true},
                    NestingCase{"flat object, no depth", "{}", 0, false},
                    NestingCase{"at the limit", R"({"a":[{"b":[]}]})", 4, true},
                    NestingCase{"one past the limit", R"({"a":[{"b":[[]]}]})", 4, false},
                    NestingCase{"siblings do not add up", "[[],[],{},[]]", 2, true},
                    NestingCase{"brackets inside a string", R"({"a":"[[[[{{{{"})", 1, true},
                    NestingCase{"escaped quote keeps the string open", R"({"a":"\"[[[["})", 1, true},
                    NestingCase{"escaped backslash ends the string", R"(["\\",[[]]])", 2, false},
                    NestingCase{"stray closing brackets do not make room", "]]][[", 2, true},
                    NestingCase{"five thousand deep", std::string(5000, '[') + std::string(5000, ']'), 16, false},
                    NestingCase{"unterminated is still scanned", std::string(20, '['), 16, false}));

}  // namespace
