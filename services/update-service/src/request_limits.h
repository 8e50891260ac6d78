// The limits of a request, checked where the HTTP library has none. The
// library reads header lines without bound, takes the first of several
// Content-Length fields, waits for the body of a negative one and reads a
// chunked body of any size; so the head (request line and header fields) is
// screened before the library reads it, what it says about the body becomes
// the number of body bytes that may be read at all, and the body is collected
// only up to its limit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "reply.h"

namespace qingchuan::update {

struct RequestLimits {
  std::size_t max_head_bytes;  // request line and header fields, the blank line included
  std::size_t max_header_fields;
  std::size_t max_body_bytes;
};

/// The head has not ended yet and may still grow.
struct HeadIncomplete {};

/// A head within the limits.
struct AcceptedHead {
  std::size_t head_bytes;   // up to and including the blank line
  std::size_t body_budget;  // how many bytes may follow the head
};

/// A refused head gives the answer to send before closing the connection.
using HeadScreen = std::variant<HeadIncomplete, AcceptedHead, Reply>;

/// Screens the bytes received so far on a connection. Lines end with CRLF;
/// a lone CR or LF or another control byte (tab aside) is refused, so that
/// the library cannot read the lines differently. A head larger than the
/// limit or with too many fields gets 431. Content-Length must be one field of
/// digits (400 otherwise) no larger than the body limit (413 otherwise);
/// Transfer-Encoding may only be one "chunked" field, never beside a
/// Content-Length. The body budget is the Content-Length, zero without a
/// length, and for a chunked body twice the body limit, which leaves room for
/// the chunk lines while the check handler counts the body itself.
HeadScreen screen_request_head(std::string_view received, const RequestLimits& limits);

/// The whole HTTP answer for a refused request. It closes the connection,
/// since the rest of the request is never read.
std::string refusal_response(const Reply& reply);

/// A request body collected piece by piece, as it arrives, up to a limit.
class LimitedBody {
 public:
  explicit LimitedBody(std::size_t max_bytes) : max_bytes_(max_bytes) {}

  /// Adds the piece, or refuses it and every later one once the body would
  /// pass the limit; reading can stop there.
  bool append(std::string_view piece);

  bool too_large() const { return too_large_; }
  const std::string& text() const { return text_; }

 private:
  std::size_t max_bytes_;
  std::string text_;
  bool too_large_ = false;
};

}  // namespace qingchuan::update
