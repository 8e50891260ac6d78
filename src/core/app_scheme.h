// What the app's scheme answers beyond the file itself: which request methods
// get what, and the content security policy every answer carries.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qingchuan::core {

/// GET gets the file; HEAD the same status and headers without the body. The
/// scheme serves files and nothing else, so every other method is refused.
enum class MethodAnswer { kHeadersAndBody, kHeadersOnly, kRefuse };
MethodAnswer answer_for_method(std::string_view method);

/// Where the policy template names the update service's origin.
inline constexpr std::string_view kUpdateOriginPlaceholder = "{updateServiceOrigin}";

/// The page's content security policy: `policy_template` (from
/// build-config.json) with the update service's origin written in at every
/// placeholder. Nothing when the origin is not a bare http or https origin,
/// which could otherwise add sources or directives, or when the template has
/// no place for it (the update check would be refused).
std::optional<std::string> content_security_policy(std::string_view policy_template, std::string_view update_origin);

}  // namespace qingchuan::core
