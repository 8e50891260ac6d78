// The page's alert and confirm boxes as the app's own dialogs: titled with the
// product name, buttons 确定 and 取消, centred on the window. WebKit's own boxes
// are titled "JavaScript - " and the page's address.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "gtk/gobject_ptr.h"

namespace qingchuan::gtk {

class ScriptDialogs {
 public:
  ScriptDialogs(GtkWindow* parent, std::string title) : parent_(parent), title_(std::move(title)) {}
  ScriptDialogs(const ScriptDialogs&) = delete;
  ScriptDialogs& operator=(const ScriptDialogs&) = delete;

  void attach(WebKitWebView* view);

 private:
  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);

  GtkWindow* parent_;
  std::string title_;
  SignalConnection script_dialog_;
};

}  // namespace qingchuan::gtk
