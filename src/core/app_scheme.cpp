#include "core/app_scheme.h"

#include <algorithm>

namespace qingchuan::core {

namespace {

bool is_host_character(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Lowercase scheme and host, an optional port, nothing after: the form a
// serialized origin takes. Anything else (a blank, a semicolon, a quote, a
// wildcard, a path) would change what the policy allows.
bool is_bare_origin(std::string_view origin) {
  for (const std::string_view scheme : {"https://", "http://"}) {
    if (!origin.starts_with(scheme)) continue;
    std::string_view rest = origin.substr(scheme.size());
    std::string_view port;
    if (const auto colon = rest.find(':'); colon != std::string_view::npos) {
      port = rest.substr(colon + 1);
      rest = rest.substr(0, colon);
      if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), is_digit)) return false;
    }
    return !rest.empty() && rest.front() != '.' && rest.back() != '.' &&
           std::all_of(rest.begin(), rest.end(), is_host_character);
  }
  return false;
}

}  // namespace

MethodAnswer answer_for_method(std::string_view method) {
  if (method == "GET") return MethodAnswer::kHeadersAndBody;
  if (method == "HEAD") return MethodAnswer::kHeadersOnly;
  return MethodAnswer::kRefuse;
}

std::optional<std::string> content_security_policy(std::string_view policy_template, std::string_view update_origin) {
  if (!is_bare_origin(update_origin)) return std::nullopt;
  std::string policy;
  bool filled = false;
  for (auto at = policy_template.find(kUpdateOriginPlaceholder); at != std::string_view::npos;
       at = policy_template.find(kUpdateOriginPlaceholder)) {
    policy.append(policy_template.substr(0, at)).append(update_origin);
    policy_template.remove_prefix(at + kUpdateOriginPlaceholder.size());
    filled = true;
  }
  if (!filled) return std::nullopt;
  return policy.append(policy_template);
}

}  // namespace qingchuan::core
