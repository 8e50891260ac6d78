#include "gtk/desktop_notices.h"

#include <string>

#include "core/build_config.h"
#include "gtk/gobject_ptr.h"

namespace qingchuan::gtk {

namespace {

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
  g_autofree char* escaped = g_markup_escape_text(text.c_str(), -1);
  return escaped;
}

// One of the host's own notifications, from its showing until the server
// reports it closed.
struct Notice {
  GObjectPtr<NotifyNotification> desktop;
  std::function<void(const std::string& action)> on_action;
};

void on_notice_action(NotifyNotification* desktop, char* action, gpointer data) {
  const auto on_action = static_cast<Notice*>(data)->on_action;
  // Closed first: a resident notification would otherwise stay after its button.
  notify_notification_close(desktop, nullptr);
  if (on_action) on_action(action);
}

}  // namespace

// A reminder stays until the user dismisses it: notification servers let
// critical notifications and resident ones outlast their usual timeout.
NotifyNotification* new_desktop_notification(const char* title, const char* body, bool reminder) {
  const std::string identifier(build::kIdentifier);
  NotifyNotification* desktop = notify_notification_new(title, body_for_server(body).c_str(), identifier.c_str());
  notify_notification_set_hint(desktop, "desktop-entry", g_variant_new_string(identifier.c_str()));
  if (reminder) {
    notify_notification_set_urgency(desktop, NOTIFY_URGENCY_CRITICAL);
    notify_notification_set_timeout(desktop, NOTIFY_EXPIRES_NEVER);
    notify_notification_set_hint(desktop, "resident", g_variant_new_boolean(TRUE));
  }
  return desktop;
}

NotifyLibrary::NotifyLibrary(const std::string& app_name) {
  if (!notify_init(app_name.c_str())) g_warning("libnotify could not be initialised; reminders will not show");
}

NotifyLibrary::~NotifyLibrary() {
  if (notify_is_initted()) notify_uninit();
}

bool show_notice(DesktopNotice notice) {
  if (!notify_is_initted()) return false;
  auto* shown = new Notice{GObjectPtr<NotifyNotification>::adopt(
                               new_desktop_notification(notice.title.c_str(), notice.body.c_str(), notice.reminder)),
                           std::move(notice.on_action)};
  NotifyNotification* desktop = shown->desktop.get();
  if (notice.sound) notify_notification_set_hint(desktop, "sound-name", g_variant_new_string("alarm-clock-elapsed"));
  for (const auto& [id, label] : notice.buttons) {
    notify_notification_add_action(desktop, id.c_str(), label.c_str(), on_notice_action, shown, nullptr);
  }
  g_signal_connect(desktop, "closed",
                   G_CALLBACK(+[](NotifyNotification*, gpointer data) { delete static_cast<Notice*>(data); }), shown);
  g_autoptr(GError) error = nullptr;
  if (!notify_notification_show(desktop, &error)) {
    g_warning("showing notification \"%s\": %s", notice.title.c_str(), error->message);
    delete shown;
    return false;
  }
  return true;
}

}  // namespace qingchuan::gtk
