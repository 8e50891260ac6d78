// The page-to-host call protocol. The page's relay sends one JSON text per call,
// {"id": n, "method": "...", "params": ...}, and gets exactly one answer: a
// result or an error. Everything arriving here is treated as hostile until it
// has been validated.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace qingchuan::core {

struct AppInfo {
  std::string name;
  std::string version;
  std::string identifier;
};

struct BridgeCall {
  std::int64_t id;
  std::string method;
};

struct BridgeError {
  std::string message;
};

/// Parses and validates an envelope. Refuses anything but a JSON object of at
/// most 64 KiB and nesting depth 16 with exactly the keys id (a non-negative
/// safe integer), method (1-64 characters of [a-zA-Z0-9._]) and, optionally,
/// params (object, array or null).
std::variant<BridgeCall, BridgeError> parse_call(std::string_view text);

/// The answer to one call: a JSON result, or an error message for the page.
struct BridgeReply {
  bool ok;
  std::string payload;  // JSON text when ok, otherwise the error message
};

/// Answers the page's calls. Every input gets a reply, including an error for
/// an unknown method, a malformed envelope or a sender that is not the app.
class BridgeService {
 public:
  explicit BridgeService(AppInfo info) : info_(std::move(info)) {}

  BridgeReply handle(std::string_view text, bool sender_is_app) const;

 private:
  AppInfo info_;
};

}  // namespace qingchuan::core
