// Which of the page's permission requests the host grants. The planner needs
// one permission, to show its reminders as desktop notifications, and only
// its own page gets even that; every other request is refused.
#pragma once

namespace qingchuan::core {

/// Every kind of permission request WebKitGTK hands the host, and one for a
/// kind that a later WebKit adds (kept last).
enum class PermissionKind {
  kNotification,
  kGeolocation,
  kUserMedia,   // camera, microphone, screen capture
  kDeviceInfo,  // the names of cameras and microphones
  kPointerLock,
  kMediaKeySystem,     // encrypted media
  kWebsiteDataAccess,  // a third-party frame's storage
  kClipboard,          // reading the clipboard
  kInstallMissingMediaPlugins,
  kUnknown,
};

enum class PermissionDecision { kAllow, kDeny };

/// Allows notifications to the app's own page; refuses everything else.
PermissionDecision decide_permission(PermissionKind kind, bool origin_is_app);

}  // namespace qingchuan::core
