// Desktop notifications as the app sends them, through the notification
// server on the session bus (libnotify): the host's own, with buttons, and
// the shape the page's notifications share. GLib only, so the background
// part uses it too.
#pragma once

#include <libnotify/notify.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qingchuan::gtk {

/// The notification library for the whole process. The window's notifications
/// and the host's own share it, and it must outlive the window: ending it
/// closes every notification that has buttons.
class NotifyLibrary {
 public:
  /// `app_name` is what the notification server shows as the sender.
  explicit NotifyLibrary(const std::string& app_name);
  ~NotifyLibrary();
  NotifyLibrary(const NotifyLibrary&) = delete;
  NotifyLibrary& operator=(const NotifyLibrary&) = delete;
};

/// A notification the host sends itself.
struct DesktopNotice {
  std::string title;
  std::string body;                                          // plain text
  bool reminder = false;                                     // stays until dismissed, as the page's reminders do
  bool sound = false;                                        // asks the server to play its alarm sound
  std::vector<std::pair<std::string, std::string>> buttons;  // action id, label; "default" is a click on it
  /// Called with the action id; the notification is closed afterwards.
  std::function<void(const std::string& action)> on_action;
};

/// Shows `notice`; false when the notification server could not be reached.
bool show_notice(DesktopNotice notice);

/// A new notification named after the app's desktop entry. `body` is plain
/// text, escaped for servers that read it as markup; a reminder stays until
/// the user dismisses it.
NotifyNotification* new_desktop_notification(const char* title, const char* body, bool reminder);

}  // namespace qingchuan::gtk
