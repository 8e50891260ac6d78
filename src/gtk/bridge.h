// The page's bridge to the host: window.qingchuanHost.invoke(method, params).
//
// WebKitGTK 4.1 script messages carry no sender, so the message handler is
// registered in an isolated script world that no page script can enter. A relay
// living in that world owns the handler and hands the page's main world one end
// of a MessageChannel at document start; window.qingchuanHost talks only to
// that port. Every call is answered: with the result or with an error.
#pragma once

#include <webkit2/webkit2.h>

#include "core/bridge_protocol.h"
#include "gtk/gobject_ptr.h"

namespace qingchuan::gtk {

class Bridge {
 public:
  /// Installs the scripts and the handler on `manager`. `view` is asked for
  /// its address to check that the caller is the app's own page.
  Bridge(WebKitUserContentManager* manager, core::AppInfo info);
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  void attach(WebKitWebView* view) { view_ = view; }

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                             gpointer self);

  core::BridgeService service_;
  WebKitWebView* view_ = nullptr;
  SignalConnection message_;
};

}  // namespace qingchuan::gtk
