// The bridge's envelope validation with hostile input, and the replies: every
// input gets one, and only known methods from the app get a result.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <type_traits>
#include <variant>

#include "core/bridge_protocol.h"

namespace {

using namespace qingchuan::core;

// One row of the table for parse_call: a text as the page might send it, and whether it has the
// shape of a call.
struct EnvelopeCase {
  const char* name;
  // A std::string and not a pointer, since several rows are joined at run time from nested() or a
  // long filler.
  std::string text;
  // True means well formed, no more. `fs.readFile` is true here although nothing offers it; an
  // unknown method is turned down later, by BridgeService::handle.
  bool valid;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const EnvelopeCase& row, std::ostream* out) { *out << row.name; }

class BridgeEnvelope : public testing::TestWithParam<EnvelopeCase> {};

// parse_call returns a variant, and anything other than a BridgeCall counts as a refusal. The
// wording of the refusal is not compared here; the reply tests below do that.
TEST_P(BridgeEnvelope, IsValidatedBeforeUse) {
  const auto parsed = parse_call(GetParam().text);
  EXPECT_EQ(std::holds_alternative<BridgeCall>(parsed), GetParam().valid) << GetParam().text;
}

// nested(2) is "[[]]". As params, nested(15) sits inside the envelope's own braces, which makes 16
// levels, the deepest row that is accepted. nested(100000) has to be refused without using up the
// stack, as a parser that recurses once per level could do.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, BridgeEnvelope,
    testing::Values(
        EnvelopeCase{"minimal", R"({"id":1,"method":"app.version"})", true},
        EnvelopeCase{"with_object_params", R"({"id":2,"method":"app.info","params":{}})", true},
        EnvelopeCase{"with_array_params", R"({"id":3,"method":"app.info","params":[1,"二"]})", true},
        EnvelopeCase{"with_null_params", R"({"id":0,"method":"app.info","params":null})", true},
        EnvelopeCase{"unknown_method_is_still_well_formed", R"({"id":4,"method":"fs.readFile"})", true},
        EnvelopeCase{"largest_safe_id", R"({"id":9007199254740991,"method":"app.version"})", true},
        EnvelopeCase{"params_nested_to_the_limit", R"({"id":1,"method":"a","params":)" + nested(15) + "}", true},
        EnvelopeCase{"empty", "", false},
        EnvelopeCase{"not_json", "app.version", false},
        EnvelopeCase{"truncated", R"({"id":1,"method":"app.version")", false},
        EnvelopeCase{"trailing_garbage", R"({"id":1,"method":"app.version"}x)", false},
        EnvelopeCase{"array", R"([1,"app.version"])", false},
        EnvelopeCase{"string", R"("app.version")", false},
        EnvelopeCase{"null", "null", false},
        EnvelopeCase{"missing_id", R"({"method":"app.version"})", false},
        EnvelopeCase{"string_id", R"({"id":"1","method":"app.version"})", false},
        EnvelopeCase{"negative_id", R"({"id":-1,"method":"app.version"})", false},
        EnvelopeCase{"fractional_id", R"({"id":1.5,"method":"app.version"})", false},
        EnvelopeCase{"unsafe_id", R"({"id":9007199254740992,"method":"app.version"})", false},
        EnvelopeCase{"huge_id", R"({"id":18446744073709551615,"method":"app.version"})", false},
        EnvelopeCase{"missing_method", R"({"id":1})", false},
        EnvelopeCase{"numeric_method", R"({"id":1,"method":7})", false},
        EnvelopeCase{"empty_method", R"({"id":1,"method":""})", false},
        EnvelopeCase{"method_with_slash", R"({"id":1,"method":"../app.version"})", false},
        EnvelopeCase{"method_with_nul", std::string(R"({"id":1,"method":"app.version\u0000x"})"), false},
        EnvelopeCase{"method_too_long", R"({"id":1,"method":")" + std::string(65, 'a') + R"("})", false},
        EnvelopeCase{"string_params", R"({"id":1,"method":"app.info","params":"x"})", false},
        EnvelopeCase{"extra_field", R"({"id":1,"method":"app.version","__proto__":{}})", false},
        EnvelopeCase{"deeply_nested", R"({"id":1,"method":"a","params":)" + nested(100000) + "}", false},
        EnvelopeCase{"too_large", R"({"id":1,"method":"a","params":[")" + std::string(70000, 'x') + R"("]})",
                     false},
        EnvelopeCase{"brackets_in_strings_do_not_count",
                     R"({"id":1,"method":"a","params":[")" + std::string(100, '[') + R"("]})", true}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// A host method's call is handed on with its params instead of answered:
// `ok` is then true and `payload` holds "method params".
struct ReplyCase {
  const char* name;
  // A bare pointer, so a text built at run time has to come from a string that outlives the table,
  // such as the constants below.
  const char* text;
  // Whether the call came from the app itself. When false, the reply is the same refusal whatever
  // the text holds, even for "{", so a foreign sender learns nothing about how its text was read.
  bool from_app;
  bool ok;
  // The JSON result when `ok` is true, or else the plain error text, compared in full.
  const char* payload;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const ReplyCase& row, std::ostream* out) { *out << row.name; }

class BridgeReplies : public testing::TestWithParam<ReplyCase> {};

// The fixed part is 34 bytes, so the size is 34 plus the method's length plus the filler: for
// app.info with 100000 it is 34 + 8 + 100000 = 100042. The error texts in the table quote these
// sizes, so a change to this format, even one space, changes them too.
std::string envelope(const std::string& method, std::size_t filler) {
  return R"({"id":9,"method":")" + method + R"(","params":[")" + std::string(filler, 'x') + R"("]})";
}
// 100046 bytes: over the usual 65536 but under the 204800 that backup.write is given below. These
// strings stand at namespace scope because the rows keep only their c_str().
const std::string kLargeToBackup = envelope("backup.write", 100000);
const std::string kLargeToBackupHandedOn = "backup.write [\"" + std::string(100000, 'x') + "\"]";
const std::string kLargeToPrint = envelope("print.run", 100000);
const std::string kLargeToInfo = envelope("app.info", 100000);
// 300046 bytes, over even the largest limit any method has, so the expected message quotes 204800.
const std::string kHugeToBackup = envelope("backup.write", 300000);

// Runs each row through a fresh service, so no row depends on what another one registered or sent.
TEST_P(BridgeReplies, EveryCallGetsAnAnswer) {
  BridgeService service({"晴川历", "1.1.1", "com.qingchuan.app"});
  // Without a size of its own the method keeps the general limit of 65536 bytes, which the
  // print.run row with 100043 bytes runs into.
  service.add_host_method("print.run");
  // 200 * 1024 = 204800 bytes. The larger limit belongs to this method alone: app.info and
  // print.run must still refuse an envelope of 100 kB after this call.
  service.add_host_method("backup.write", 200 * 1024);
  const auto outcome = service.handle(GetParam().text, GetParam().from_app);
  // handle() returns either a finished reply or a delegation to the host. std::visit needs one
  // return type for both, so a delegation is folded into a BridgeReply that the table can compare.
  const auto reply = std::visit(
      [](const auto& answer) {
        // The decay strips the const reference from the type of `answer`; without it the
        // comparison would not match and a delegation would fall into the other branch.
        if constexpr (std::is_same_v<std::decay_t<decltype(answer)>, BridgeDelegation>) {
          // Absent params show up as the text "null", which is why the row without params expects
          // "print.run null".
          return BridgeReply{true, answer.method + " " + answer.params};
        } else {
          return answer;
        }
      },
      outcome);
  EXPECT_EQ(reply.ok, GetParam().ok);
  EXPECT_EQ(reply.payload, GetParam().payload);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BridgeReplies,
    testing::Values(
        ReplyCase{"version", R"({"id":1,"method":"app.version"})", true, true, R"("1.1.1")"},
        ReplyCase{"info", R"({"id":2,"method":"app.info"})", true, true,
                  R"({"identifier":"com.qingchuan.app","name":"晴川历","version":"1.1.1"})"},
        ReplyCase{"unknown_method", R"({"id":3,"method":"shell.open"})", true, false, "unknown method: shell.open"},
        ReplyCase{"method_names_are_case_sensitive", R"({"id":4,"method":"App.Version"})", true, false,
                  "unknown method: App.Version"},
        ReplyCase{"malformed", "{", true, false, "message is not JSON"},
        ReplyCase{"refused_sender", R"({"id":5,"method":"app.version"})", false, false,
                  "refused: caller is not the app"},
        ReplyCase{"refused_sender_with_garbage", "{", false, false, "refused: caller is not the app"},
        ReplyCase{"host_method_handed_on", R"({"id":6,"method":"print.run","params":{"copies":1}})", true, true,
                  R"(print.run {"copies":1})"},
        ReplyCase{"host_method_without_params", R"({"id":7,"method":"print.run"})", true, true, "print.run null"},
        ReplyCase{"host_method_refused_sender", R"({"id":8,"method":"print.run"})", false, false,
                  "refused: caller is not the app"},
        // A method with a larger limit of its own takes larger envelopes; no
        // other method does, and no sender but the app gets them parsed.
        ReplyCase{"large_envelope_to_its_method", kLargeToBackup.c_str(), true, true, kLargeToBackupHandedOn.c_str()},
        ReplyCase{"large_envelope_to_another_method", kLargeToPrint.c_str(), true, false,
                  "message too large: 100043 bytes, at most 65536"},
        ReplyCase{"large_envelope_to_app_info", kLargeToInfo.c_str(), true, false,
                  "message too large: 100042 bytes, at most 65536"},
        ReplyCase{"envelope_over_the_largest_limit", kHugeToBackup.c_str(), true, false,
                  "message too large: 300046 bytes, at most 204800"},
        ReplyCase{"large_envelope_refused_sender", kLargeToBackup.c_str(), false, false,
                  "refused: caller is not the app"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
