// Where the window may go: the navigation rule for every frame, and new-window
// requests (target=_blank links, window.open) handed to the system's default
// handler for web, mail and telephone addresses.
#pragma once

#include <webkit2/webkit2.h>

#include "gtk/gobject_ptr.h"

namespace qingchuan::gtk {

class Links {
 public:
  explicit Links(WebKitWebView* view);
  Links(const Links&) = delete;
  Links& operator=(const Links&) = delete;

  /// While the window closes the host itself moves the view to about:blank,
  /// which the navigation rule would otherwise refuse.
  void allow_closing_page() { closing_ = true; }

 private:
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);

  bool closing_ = false;
  SignalConnection decide_policy_;
  SignalConnection create_;
};

}  // namespace qingchuan::gtk
