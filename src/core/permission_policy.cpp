/*
 * Grants a request only when both its kind and its origin match, so a newly added kind is refused
 * by default.
 */
#include "core/permission_policy.h"

namespace qingchuan::core {

PermissionDecision decide_permission(PermissionKind kind, bool origin_is_app) {
  return kind == PermissionKind::kNotification && origin_is_app ? PermissionDecision::kAllow
                                                                : PermissionDecision::kDeny;
}

}  // namespace qingchuan::core
