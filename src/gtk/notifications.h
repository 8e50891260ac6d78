// Desktop notifications for the page's standard Notification API, and the one
// place where page permission requests are answered (core/permission_policy.h
// decides them).
#pragma once

#include <webkit2/webkit2.h>

#include "gtk/gobject_ptr.h"

namespace qingchuan::gtk {

class Notifications {
 public:
  explicit Notifications(WebKitWebContext* context);
  Notifications(const Notifications&) = delete;
  Notifications& operator=(const Notifications&) = delete;

  void attach(WebKitWebView* view);

 private:
  static void on_initialize_permissions(WebKitWebContext* context, gpointer self);
  static gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer self);
  static gboolean on_show(WebKitWebView* view, WebKitNotification* notification, gpointer self);

  SignalConnection initialize_;
  SignalConnection permission_;
  SignalConnection show_;
};

}  // namespace qingchuan::gtk
