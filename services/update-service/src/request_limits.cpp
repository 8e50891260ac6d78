/*
 * Screens raw request bytes before the HTTP library reads them, collects the body under a limit
 * and formats refusals. The screen keeps no state: its caller passes everything received so far
 * after each read, until the result is an accepted head or a refusal. An accepted head carries the
 * byte budget for what may follow it, while the body collector separately counts the bytes handed
 * to it.
 */
#include "request_limits.h"

#include <algorithm>
#include <cstdint>

namespace qingchuan::update {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHeadEnd = "\r\n\r\n";

bool is_token_char(char c) {
  const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  return alnum || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_control(char c) {
  // Where char is signed, bytes from 0x80 up are negative and would pass for control bytes without
  // the cast.
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && c != '\t') || byte == 0x7f;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string_view trim_blanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Removes and returns the first line of text, which ends with CRLF.
std::string_view take_line(std::string_view& text) {
  // The caller must make sure a CRLF is present: without one, end is npos and the sum below wraps
  // around.
  const auto end = text.find(kLineEnd);
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end + kLineEnd.size());
  return line;
}

Reply head_too_large() { return error_reply(431, "the request head is too large"); }

}  // namespace

HeadScreen screen_request_head(std::string_view received, const RequestLimits& limits) {
  const auto end = received.find(kHeadEnd);
  if (end == std::string_view::npos) {
    // At the limit without an end, the head can no longer fit. Refusing here also means an
    // incomplete result leaves the caller room for at least one more byte.
    if (received.size() >= limits.max_head_bytes) return head_too_large();
    return HeadIncomplete{};
  }
  const std::size_t head_bytes = end + kHeadEnd.size();
  if (head_bytes > limits.max_head_bytes) return head_too_large();

  // Every line of the head with its CRLF, the blank line left out. A lone CR
  // or LF stays inside a line, where it counts as a control byte.
  std::string_view lines = received.substr(0, end + kLineEnd.size());
  const std::string_view request_line = take_line(lines);
  if (std::any_of(request_line.begin(), request_line.end(), is_control))
    return error_reply(400, "malformed request line");

  std::size_t fields = 0;
  bool has_length = false;
  std::uint64_t content_length = 0;
  bool chunked = false;
  while (!lines.empty()) {
    const std::string_view line = take_line(lines);
    if (++fields > limits.max_header_fields) return error_reply(431, "too many header fields");
    const auto colon = line.find(':');
    const std::string_view name = line.substr(0, colon);
    // A blank is not a token character, so "Host : x" is refused, and so is a continuation line
    // that begins with a blank. Without a colon, name is the whole line.
    if (colon == std::string_view::npos || name.empty() || !std::all_of(name.begin(), name.end(), is_token_char) ||
        std::any_of(line.begin(), line.end(), is_control)) {
      return error_reply(400, "malformed header field");
    }
    const std::string_view value = trim_blanks(line.substr(colon + 1));

    if (equals_ignoring_case(name, "Content-Length")) {
      // A repeated field is refused even when both values agree.
      if (has_length) return error_reply(400, "more than one Content-Length");
      // Digits alone are allowed, which rules out signs and lists such as "-1" or "5, 5".
      if (value.empty() || !std::all_of(value.begin(), value.end(), is_digit)) {
        return error_reply(400, "Content-Length is not a number of bytes");
      }
      has_length = true;
      // Stops past the limit, so that no length overflows.
      for (const char digit : value) {
        content_length = content_length * 10 + static_cast<std::uint64_t>(digit - '0');
        // With a limit of 16384, "999999999" stops at 99999. The value left behind is still over
        // the limit, so the check after the loop answers 413.
        if (content_length > limits.max_body_bytes) break;
      }
    } else if (equals_ignoring_case(name, "Transfer-Encoding")) {
      if (chunked) return error_reply(400, "more than one Transfer-Encoding");
      if (!equals_ignoring_case(value, "chunked"))
        return error_reply(400, "only the chunked Transfer-Encoding is accepted");
      chunked = true;
    }
  }
  // Tested after the loop because the two fields may come in either order.
  if (has_length && chunked) return error_reply(400, "both Content-Length and Transfer-Encoding");
  if (content_length > limits.max_body_bytes) return error_reply(413, "request too large");
  // With a body limit of 16384, a chunked request may send 32768 bytes after its head; one with
  // neither field has a budget of 0.
  return AcceptedHead{head_bytes, chunked ? 2 * limits.max_body_bytes : static_cast<std::size_t>(content_length)};
}

bool LimitedBody::append(std::string_view piece) {
  // The text never exceeds the limit, so the subtraction cannot wrap, whereas adding the sizes
  // could. With a limit of 10 and 8 bytes held, a piece of 2 fits and a piece of 3 is dropped
  // whole. The flag stays set, so a later small piece cannot be joined on after a gap.
  too_large_ = too_large_ || piece.size() > max_bytes_ - text_.size();
  if (!too_large_) text_.append(piece);
  return !too_large_;
}

std::string refusal_response(const Reply& reply) {
  // Stands for 400 and for any status without a case below.
  const char* reason = "Bad Request";
  switch (reply.status) {
    case 408: reason = "Request Timeout"; break;
    case 413: reason = "Payload Too Large"; break;
    case 431: reason = "Request Header Fields Too Large"; break;
    default: break;
  }
  return "HTTP/1.1 " + std::to_string(reply.status) + " " + reason +
         "\r\n"
         "Content-Type: application/json\r\n"
         "Content-Length: " +
         std::to_string(reply.body.size()) +
         "\r\n"
         "Connection: close\r\n\r\n" +
         reply.body;
}

}  // namespace qingchuan::update
