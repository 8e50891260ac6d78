// Files the page saves: its "download.save" calls (a blob: address of its own
// and a file name), answered once the file is in the user's Downloads folder
// or could not be put there, and a[download] clicks on such addresses.
//
// WebKit writes a download through any link at its destination and does not
// create it exclusively, so it writes into a private folder of the host's;
// the finished file is then given its place in Downloads under a name that is
// free at that moment, never replacing or following anything there.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "gtk/bridge.h"
#include "gtk/gobject_ptr.h"

namespace qingchuan::gtk {

class Downloads {
 public:
  explicit Downloads(WebKitWebContext* context);
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  /// Offers the page "download.save" and accepts downloads from `view` only.
  void attach(Bridge& bridge, WebKitWebView* view);

  /// The XDG download folder, or ~/Downloads when the user dirs are not set up.
  static std::string folder();

 private:
  void save(const std::string& params, BridgeAnswer answer);
  static void on_started(WebKitWebContext*, WebKitDownload* download, gpointer self);

  WebKitWebView* view_ = nullptr;
  std::string folder_;
  std::string staging_;
  SignalConnection started_;
};

}  // namespace qingchuan::gtk
