// Downloads the page starts (a[download] on blob: addresses): into the user's
// Downloads folder under a clean name that never overwrites a file.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "core/download_names.h"
#include "gtk/gobject_ptr.h"

namespace qingchuan::gtk {

class Downloads {
 public:
  explicit Downloads(WebKitWebContext* context);
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  void attach(WebKitWebView* view) { view_ = view; }

  /// The XDG download folder, or ~/Downloads when the user dirs are not set up.
  static std::string folder();

 private:
  static void on_started(WebKitWebContext*, WebKitDownload* download, gpointer self);
  static gboolean on_decide_destination(WebKitDownload* download, const char* suggested, gpointer self);
  static void on_finished(WebKitDownload* download, gpointer self);

  WebKitWebView* view_ = nullptr;
  std::string folder_;
  core::DownloadNames names_;
  SignalConnection started_;
};

}  // namespace qingchuan::gtk
