// The answers of the service, without any networking: the update check for a
// request body, and the cross-origin headers for the page's origins. The HTTP
// server in main.cpp only carries these out.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "releases.h"
#include "reply.h"

namespace qingchuan::update {

/// Answers POST /api/update/check. The body must be a JSON object with the
/// texts "product", "platform" and "currentVersion" (a valid version);
/// anything else, a body nested more than 16 levels deep included, gets 400
/// with {"error": ...}. An unknown product gets 404.
/// Otherwise 200 with {"hasUpdate", "version", "changelog", "downloadUrl"},
/// hasUpdate being true only when the newest release for the platform is
/// numerically newer than currentVersion.
Reply check_update(const ReleaseTable& releases, std::string_view body);

using Headers = std::vector<std::pair<std::string, std::string>>;

/// The origins whose pages may read the service's answers.
class CorsPolicy {
 public:
  explicit CorsPolicy(std::set<std::string, std::less<>> origins) : origins_(std::move(origins)) {}

  bool allows(std::string_view origin) const;

  /// Headers for an actual request: allow the origin when it is listed.
  /// Every answer varies by Origin, so caches never hand one page's answer to another.
  Headers response_headers(std::string_view origin) const;

  /// The answer to a pre-flight OPTIONS request: 204 with the allowed method
  /// (POST) and header (Content-Type) for a listed origin asking for POST;
  /// 403 without any allow header otherwise, which the browser turns into a
  /// refused request.
  std::pair<int, Headers> preflight(std::string_view origin, std::string_view requested_method) const;

 private:
  std::set<std::string, std::less<>> origins_;
};

}  // namespace qingchuan::update
