// An answer of the service as status and JSON body, shared by the update check
// and by the refusals of requests that break the service's limits.
#pragma once

#include <string>
#include <string_view>

namespace qingchuan::update {

/// An HTTP answer: status code and a JSON body.
struct Reply {
  int status;
  std::string body;
};

/// A JSON error body {"error": message} with the given status.
Reply error_reply(int status, std::string_view message);

}  // namespace qingchuan::update
