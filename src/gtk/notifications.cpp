#include "gtk/notifications.h"

#include <libnotify/notify.h>

#include <array>
#include <string>
#include <utility>

#include "core/build_config.h"
#include "core/permission_policy.h"
#include "gtk/desktop_notices.h"
#include "gtk/view_origin.h"

namespace qingchuan::gtk {

namespace {

// Each of WebKit's request types as the permission policy names it.
core::PermissionKind permission_kind(WebKitPermissionRequest* request) {
  using core::PermissionKind;
  const std::array<std::pair<GType (*)(), PermissionKind>, 9> kinds{{
      {webkit_notification_permission_request_get_type, PermissionKind::kNotification},
      {webkit_geolocation_permission_request_get_type, PermissionKind::kGeolocation},
      {webkit_user_media_permission_request_get_type, PermissionKind::kUserMedia},
      {webkit_device_info_permission_request_get_type, PermissionKind::kDeviceInfo},
      {webkit_pointer_lock_permission_request_get_type, PermissionKind::kPointerLock},
      {webkit_media_key_system_permission_request_get_type, PermissionKind::kMediaKeySystem},
      {webkit_website_data_access_permission_request_get_type, PermissionKind::kWebsiteDataAccess},
      {webkit_clipboard_permission_request_get_type, PermissionKind::kClipboard},
      {webkit_install_missing_media_plugins_permission_request_get_type, PermissionKind::kInstallMissingMediaPlugins},
  }};
  for (const auto& [type, kind] : kinds) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(request, type())) return kind;
  }
  return PermissionKind::kUnknown;
}

// Ties a desktop notification to the page's Notification object: closing one
// closes the other, and a click on the desktop one reaches the page. It lives
// until the notification server reports the desktop notification closed.
struct Shown {
  GObjectPtr<WebKitNotification> page;
  GObjectPtr<NotifyNotification> desktop;
  gulong page_closed = 0;
};

void on_desktop_closed(NotifyNotification*, gpointer data) {
  auto* shown = static_cast<Shown*>(data);
  // Disconnected first: closing the page's side must not ask the server to
  // close what it has just closed.
  g_signal_handler_disconnect(shown->page.get(), shown->page_closed);
  webkit_notification_close(shown->page.get());
  delete shown;
}

// Activating the application shows its window, or opens a new one when the
// window that sent the notification has been closed since.
void on_desktop_clicked(NotifyNotification*, char*, gpointer data) {
  auto* shown = static_cast<Shown*>(data);
  webkit_notification_clicked(shown->page.get());
  g_application_activate(g_application_get_default());
}

void on_page_closed(WebKitNotification*, gpointer data) {
  auto* shown = static_cast<Shown*>(data);
  g_autoptr(GError) error = nullptr;
  if (!notify_notification_close(shown->desktop.get(), &error)) g_debug("closing a notification: %s", error->message);
}

}  // namespace

Notifications::Notifications(WebKitWebContext* context) {
  initialize_ = connect(context, "initialize-notification-permissions", on_initialize_permissions, this);
}

void Notifications::attach(WebKitWebView* view) {
  permission_ = connect(view, "permission-request", on_permission_request, this);
  show_ = connect(view, "show-notification", on_show, this);
}

// Granting the origin up front makes Notification.permission read "granted"
// from the first page load: WebKit resolves requestPermission() outside a user
// gesture as "denied", so asking is not an option for reminders.
void Notifications::on_initialize_permissions(WebKitWebContext* context, gpointer) {
  const std::string start(build::kStartPage);
  g_autoptr(WebKitSecurityOrigin) origin = webkit_security_origin_new_for_uri(start.c_str());
  g_autoptr(GList) allowed = g_list_prepend(nullptr, origin);
  webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
}

gboolean Notifications::on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  if (core::decide_permission(permission_kind(request), view_shows_app(view)) == core::PermissionDecision::kAllow) {
    webkit_permission_request_allow(request);
  } else {
    g_message("refused a %s from %s", G_OBJECT_TYPE_NAME(request), view_address_for_log(view).c_str());
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

gboolean Notifications::on_show(WebKitWebView* view, WebKitNotification* notification, gpointer) {
  if (!view_shows_app(view) || !notify_is_initted()) return TRUE;  // handled: dropped

  auto* shown =
      new Shown{GObjectPtr<WebKitNotification>::ref(notification),
                GObjectPtr<NotifyNotification>::adopt(new_desktop_notification(
                    webkit_notification_get_title(notification), webkit_notification_get_body(notification), true))};
  NotifyNotification* desktop = shown->desktop.get();
  notify_notification_add_action(desktop, "default", "打开", on_desktop_clicked, shown, nullptr);
  g_signal_connect(desktop, "closed", G_CALLBACK(on_desktop_closed), shown);
  shown->page_closed = g_signal_connect(notification, "closed", G_CALLBACK(on_page_closed), shown);

  g_autoptr(GError) error = nullptr;
  if (!notify_notification_show(desktop, &error)) {
    g_warning("showing notification \"%s\": %s", webkit_notification_get_title(notification), error->message);
    g_signal_handler_disconnect(notification, shown->page_closed);
    delete shown;
  }
  return TRUE;
}

}  // namespace qingchuan::gtk
