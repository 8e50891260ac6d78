#include "gtk/notifications.h"

#include <libnotify/notify.h>

#include <string>

#include "core/address.h"
#include "core/build_config.h"

namespace qingchuan::gtk {

namespace {

bool view_shows_app(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri && core::is_app_address(uri);
}

// Ties a desktop notification to the page's Notification object: closing one
// closes the other, and a click on the desktop one reaches the page. It lives
// until the notification server reports the desktop notification closed.
struct Shown {
  GObjectPtr<WebKitNotification> page;
  GObjectPtr<NotifyNotification> desktop;
  GtkWindow* window;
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

void on_desktop_clicked(NotifyNotification*, char*, gpointer data) {
  auto* shown = static_cast<Shown*>(data);
  webkit_notification_clicked(shown->page.get());
  gtk_window_present(shown->window);
}

void on_page_closed(WebKitNotification*, gpointer data) {
  auto* shown = static_cast<Shown*>(data);
  GError* error = nullptr;
  if (!notify_notification_close(shown->desktop.get(), &error)) {
    g_debug("closing a notification: %s", error->message);
    g_error_free(error);
  }
}

// The body is markup for servers that announce "body-markup" (they drop what
// looks like an unknown tag, such as "<今天>") and plain text for the others;
// the title is plain text for all of them. So the body is escaped exactly when
// the server will read it as markup, and every server shows the page's text.
std::string body_for_server(const char* body) {
  const std::string text = body ? body : "";
  GList* capabilities = notify_get_server_caps();
  const bool markup = g_list_find_custom(capabilities, "body-markup", [](gconstpointer a, gconstpointer b) {
    return g_strcmp0(static_cast<const char*>(a), static_cast<const char*>(b));
  }) != nullptr;
  g_list_free_full(capabilities, g_free);
  if (!markup) return text;
  char* escaped = g_markup_escape_text(text.c_str(), -1);
  std::string out(escaped);
  g_free(escaped);
  return out;
}

}  // namespace

Notifications::Notifications(WebKitWebContext* context, const std::string& app_name, GtkWindow* window)
    : window_(window) {
  initialized_ = notify_init(app_name.c_str());
  if (!initialized_) g_warning("libnotify could not be initialised; reminders will not show");
  initialize_ = connect(context, "initialize-notification-permissions", on_initialize_permissions, this);
}

Notifications::~Notifications() {
  if (initialized_) notify_uninit();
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
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(start.c_str());
  GList* allowed = g_list_prepend(nullptr, origin);
  webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
  g_list_free(allowed);
  webkit_security_origin_unref(origin);
}

// Permissions are refused by default; the planner uses notifications only.
gboolean Notifications::on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request) && view_shows_app(view)) {
    webkit_permission_request_allow(request);
  } else {
    g_message("refused a %s from %s", G_OBJECT_TYPE_NAME(request), webkit_web_view_get_uri(view));
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

gboolean Notifications::on_show(WebKitWebView* view, WebKitNotification* notification, gpointer data) {
  auto* self = static_cast<Notifications*>(data);
  if (!view_shows_app(view) || !self->initialized_) return TRUE;  // handled: dropped

  const std::string identifier(build::kIdentifier);
  auto* shown = new Shown{GObjectPtr<WebKitNotification>::ref(notification),
                          GObjectPtr<NotifyNotification>::adopt(notify_notification_new(
                              webkit_notification_get_title(notification),
                              body_for_server(webkit_notification_get_body(notification)).c_str(),
                              identifier.c_str())),
                          self->window_};
  NotifyNotification* desktop = shown->desktop.get();
  notify_notification_set_hint(desktop, "desktop-entry", g_variant_new_string(identifier.c_str()));
  // A reminder stays until the user dismisses it: notification servers let
  // critical notifications and resident ones outlast their usual timeout.
  notify_notification_set_urgency(desktop, NOTIFY_URGENCY_CRITICAL);
  notify_notification_set_timeout(desktop, NOTIFY_EXPIRES_NEVER);
  notify_notification_set_hint(desktop, "resident", g_variant_new_boolean(TRUE));
  notify_notification_add_action(desktop, "default", "打开", on_desktop_clicked, shown, nullptr);
  g_signal_connect(desktop, "closed", G_CALLBACK(on_desktop_closed), shown);
  shown->page_closed = g_signal_connect(notification, "closed", G_CALLBACK(on_page_closed), shown);

  GError* error = nullptr;
  if (!notify_notification_show(desktop, &error)) {
    g_warning("showing notification \"%s\": %s", webkit_notification_get_title(notification), error->message);
    g_error_free(error);
    g_signal_handler_disconnect(notification, shown->page_closed);
    delete shown;
  }
  return TRUE;
}

}  // namespace qingchuan::gtk
