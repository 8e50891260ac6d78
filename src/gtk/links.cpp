#include "gtk/links.h"

#include <string>
#include <string_view>

#include "core/address.h"
#include "gtk/view_origin.h"

namespace qingchuan::gtk {

namespace {

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
  g_autofree char* address = static_cast<char*>(data);
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
    g_warning("opening %s with the default handler: %s", core::address_for_log(address).c_str(), error->message);
  }
}

// New-window requests never open a window of ours: the address goes to the
// system's handler or nowhere, and the window keeps showing the planner.
void open_outside(WebKitWebView* view, const char* uri) {
  if (!view_shows_app(view)) {
    g_message("refused to open %s: requested by %s", core::address_for_log(uri).c_str(),
              view_address_for_log(view).c_str());
    return;
  }
  const std::string address = core::address_for_handler(uri);
  if (core::decide_new_window(address) != core::NewWindowAction::kOpenExternally) {
    g_message("refused to open %s in a new window", core::address_for_log(uri).c_str());
    return;
  }
  g_autoptr(GdkAppLaunchContext) launch = gdk_display_get_app_launch_context(gtk_widget_get_display(GTK_WIDGET(view)));
  g_app_info_launch_default_for_uri_async(address.c_str(), G_APP_LAUNCH_CONTEXT(launch), nullptr, on_launched,
                                          g_strdup(address.c_str()));
}

const char* request_uri(WebKitNavigationAction* action) {
  return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

}  // namespace

Links::Links(WebKitWebView* view)
    : decide_policy_(connect(view, "decide-policy", on_decide_policy, this)),
      create_(connect(view, "create", on_create, this)) {}

gboolean Links::on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
  auto* self = static_cast<Links*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // WebKit's own handling
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  const char* uri = request_uri(webkit_navigation_policy_decision_get_navigation_action(navigation));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    open_outside(view, uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Main frame and subframes alike: a foreign frame must never exist, because
  // nothing in a script message tells which frame sent it.
  if (core::is_app_address(uri) || (self->closing_ && std::string_view(uri) == "about:blank")) {
    webkit_policy_decision_use(decision);
  } else {
    g_message("refused to load %s", core::address_for_log(uri).c_str());
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

// window.open() arrives here without a new-window policy decision.
GtkWidget* Links::on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer) {
  open_outside(view, request_uri(action));
  return nullptr;
}

}  // namespace qingchuan::gtk
