// The permission policy: every kind of request WebKit can make, from the
// app's own page and from any other.
#include <gtest/gtest.h>

#include <ostream>
#include <set>

#include "core/permission_policy.h"

namespace {

using namespace qingchuan::core;

struct PermissionCase {
  const char* name;
  PermissionKind kind;
  PermissionDecision for_app;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const PermissionCase& row, std::ostream* out) { *out << row.name; }

constexpr PermissionCase kCases[] = {
    {"notification", PermissionKind::kNotification, PermissionDecision::kAllow},
    {"geolocation", PermissionKind::kGeolocation, PermissionDecision::kDeny},
    {"user_media", PermissionKind::kUserMedia, PermissionDecision::kDeny},
    {"device_info", PermissionKind::kDeviceInfo, PermissionDecision::kDeny},
    {"pointer_lock", PermissionKind::kPointerLock, PermissionDecision::kDeny},
    {"media_key_system", PermissionKind::kMediaKeySystem, PermissionDecision::kDeny},
    {"website_data_access", PermissionKind::kWebsiteDataAccess, PermissionDecision::kDeny},
    {"clipboard", PermissionKind::kClipboard, PermissionDecision::kDeny},
    {"install_missing_media_plugins", PermissionKind::kInstallMissingMediaPlugins, PermissionDecision::kDeny},
    {"unknown", PermissionKind::kUnknown, PermissionDecision::kDeny},
};

class PermissionPolicy : public testing::TestWithParam<PermissionCase> {};

TEST_P(PermissionPolicy, OnlyTheAppsOwnPageGetsOnlyNotifications) {
  EXPECT_EQ(decide_permission(GetParam().kind, true), GetParam().for_app);
  EXPECT_EQ(decide_permission(GetParam().kind, false), PermissionDecision::kDeny);
}

INSTANTIATE_TEST_SUITE_P(Table, PermissionPolicy, testing::ValuesIn(kCases));

// A kind added to the list must get a row above, and so a decision someone chose.
TEST(PermissionPolicyTable, HasARowForEveryKind) {
  std::set<PermissionKind> listed;
  for (const auto& row : kCases) listed.insert(row.kind);
  for (int kind = 0; kind <= static_cast<int>(PermissionKind::kUnknown); ++kind) {
    EXPECT_TRUE(listed.contains(static_cast<PermissionKind>(kind))) << "no row for kind " << kind;
  }
}

}  // namespace
