/*
 * Turns one text from the page into a reply or a delegation. handle() checks the sender, lets
 * parse_call validate the envelope, applies the method's own size limit and only then looks at
 * what was called. Host methods have to be registered through add_host_method before a call for
 * them arrives, or it is answered as unknown. handle() itself changes no state.
 */
#include "core/bridge_protocol.h"

#include <algorithm>
#include <cctype>
#include <string>

#include <nlohmann/json.hpp>

#include "core/json_depth.h"

namespace qingchuan::core {

namespace {

using nlohmann::json;

constexpr int kMaxDepth = 16;
constexpr std::size_t kMaxMethodLength = 64;
// 2^53 - 1, the largest integer a JavaScript number holds without its neighbours becoming
// ambiguous.
constexpr std::int64_t kMaxSafeInteger = (std::int64_t{1} << 53) - 1;

bool valid_method_name(const std::string& method) {
  // The cast is needed because isalnum is undefined for negative values, which bytes above 127
  // become where char is signed.
  return !method.empty() && method.size() <= kMaxMethodLength && std::ranges::all_of(method, [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_';
  });
}

std::string too_large(std::size_t bytes, std::size_t max_bytes) {
  return "message too large: " + std::to_string(bytes) + " bytes, at most " + std::to_string(max_bytes);
}

}  // namespace

std::variant<BridgeCall, BridgeError> parse_call(std::string_view text, std::size_t max_bytes) {
  if (text.size() > max_bytes) return BridgeError{too_large(text.size(), max_bytes)};
  // Measured before parsing: the parser and the parsed value's destructor recurse.
  if (json_nesting_depth(text) > kMaxDepth) return BridgeError{"message nested too deeply"};
  // With exceptions off, broken text yields a discarded value, tested next, instead of a throw.
  const json message = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (message.is_discarded()) return BridgeError{"message is not JSON"};
  if (!message.is_object()) return BridgeError{"message is not an object"};
  for (const auto& [key, value] : message.items()) {
    if (key != "id" && key != "method" && key != "params") {
      return BridgeError{"unexpected field in message"};
    }
  }
  const auto id = message.find("id");
  // A number written as 1.0 is parsed as floating point and is refused here too.
  if (id == message.end() || !id->is_number_integer()) return BridgeError{"message id missing or not an integer"};
  // Unsigned values above int64 would wrap in get<>(), so check the sign first.
  if (id->is_number_unsigned() ? id->get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxSafeInteger)
                               : (id->get<std::int64_t>() < 0 || id->get<std::int64_t>() > kMaxSafeInteger)) {
    return BridgeError{"message id out of range"};
  }
  const auto method = message.find("method");
  if (method == message.end() || !method->is_string()) return BridgeError{"message method missing"};
  const auto name = method->get<std::string>();
  if (!valid_method_name(name)) return BridgeError{"message method malformed"};
  // A call without params and one with an explicit null both end up as the text "null".
  std::string params = "null";
  if (const auto found = message.find("params"); found != message.end()) {
    if (!found->is_object() && !found->is_array() && !found->is_null()) {
      return BridgeError{"message params must be an object or an array"};
    }
    // Written out again from the parsed value, so the receiver gets compact JSON and not the
    // page's own spacing.
    params = found->dump();
  }
  return BridgeCall{id->get<std::int64_t>(), name, std::move(params)};
}

void BridgeService::add_host_method(std::string method, std::size_t max_message_bytes) {
  // This maximum only grows: registering a method again with a smaller limit lowers that method's
  // entry but not the parsing limit.
  largest_message_bytes_ = std::max(largest_message_bytes_, max_message_bytes);
  host_methods_.insert_or_assign(std::move(method), max_message_bytes);
}

BridgeOutcome BridgeService::handle(std::string_view text, bool sender_is_app) const {
  // Checked before parsing: a refused sender learns nothing about the protocol.
  if (!sender_is_app) return BridgeReply{false, "refused: caller is not the app"};
  // Only the app's own page gets this far, so only it can make the host parse
  // more than the usual limit; the method's own limit is held to afterwards.
  auto parsed = parse_call(text, largest_message_bytes_);
  if (const auto* error = std::get_if<BridgeError>(&parsed)) return BridgeReply{false, error->message};
  auto& call = std::get<BridgeCall>(parsed);
  const auto host_method = host_methods_.find(call.method);
  // With one host method registered at 1 MiB, a 100 KiB call to app.version gets through
  // parse_call but is refused here, as its limit stays 65536 bytes.
  const std::size_t limit = host_method != host_methods_.end() ? host_method->second : kMaxMessageBytes;
  if (text.size() > limit) return BridgeReply{false, too_large(text.size(), limit)};
  // Built-in names are compared first, so a host method registered under one of them is never
  // delegated.
  if (call.method == "app.version") return BridgeReply{true, json(info_.version).dump()};
  if (call.method == "app.info") {
    return BridgeReply{true,
                       json{{"name", info_.name}, {"version", info_.version}, {"identifier", info_.identifier}}.dump()};
  }
  if (host_method != host_methods_.end()) return BridgeDelegation{std::move(call.method), std::move(call.params)};
  return BridgeReply{false, "unknown method: " + call.method};
}

}  // namespace qingchuan::core
