// The page-to-host call protocol. The page's relay sends one JSON text per call,
// {"id": n, "method": "...", "params": ...}, and gets exactly one answer: a
// result or an error. Everything arriving here is treated as hostile until it
// has been validated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "core/app_info.h"

namespace qingchuan::core {

struct BridgeCall {
  std::int64_t id;
  std::string method;
  std::string params;  // JSON text; "null" when the call has none
};

struct BridgeError {
  std::string message;
};

/// The largest envelope a method takes unless it was given a limit of its own.
inline constexpr std::size_t kMaxMessageBytes = 64 * 1024;

/// Parses and validates an envelope. Refuses anything but a JSON object of at
/// most `max_bytes` and nesting depth 16 with exactly the keys id (a
/// non-negative safe integer), method (1-64 characters of [a-zA-Z0-9._]) and,
/// optionally, params (object, array or null).
std::variant<BridgeCall, BridgeError> parse_call(std::string_view text, std::size_t max_bytes = kMaxMessageBytes);

/// The answer to one call: a JSON result, or an error message for the page.
struct BridgeReply {
  bool ok;
  std::string payload;  // JSON text when ok, otherwise the error message
};

/// A valid call from the app to a method that the GUI side answers itself,
/// often later (printing waits for the print job, say).
struct BridgeDelegation {
  std::string method;
  std::string params;  // JSON text
};

using BridgeOutcome = std::variant<BridgeReply, BridgeDelegation>;

/// Answers the page's calls. Every input gets a reply or, for a host method,
/// is handed on; an unknown method, a malformed envelope or a sender that is
/// not the app gets an error.
class BridgeService {
 public:
  explicit BridgeService(AppInfo info) : info_(std::move(info)) {}

  /// Names a method that handle() hands on instead of answering, taking
  /// envelopes of up to `max_message_bytes`.
  void add_host_method(std::string method, std::size_t max_message_bytes = kMaxMessageBytes);

  BridgeOutcome handle(std::string_view text, bool sender_is_app) const;

 private:
  AppInfo info_;
  std::map<std::string, std::size_t, std::less<>> host_methods_;  // name → largest envelope
  std::size_t largest_message_bytes_ = kMaxMessageBytes;
};

}  // namespace qingchuan::core
