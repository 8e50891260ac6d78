// Printing the page through GTK's print dialog, run by the host.
//
// In WebKitGTK window.print() returns as soon as the print dialog closes,
// before the print job has asked the page for its pages, so a page that puts
// its print sheet away when print() returns gets the screen printed instead.
// The page therefore calls print.run on the bridge, which answers only when the
// job has finished: true when printed, false when the dialog was cancelled.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

#include "gtk/bridge.h"

namespace qingchuan::gtk {

class Printing {
 public:
  /// `output_file` (tests only): when not empty, the dialog opens with GTK's
  /// "Print to File" printer chosen, writing a PDF to that path.
  Printing(GtkWindow* parent, std::string output_file);
  Printing(const Printing&) = delete;
  Printing& operator=(const Printing&) = delete;
  ~Printing();

  void attach(Bridge& bridge, WebKitWebView* view);

 private:
  struct Job;
  void run(BridgeAnswer answer);

  GtkWindow* parent_;
  std::string output_file_;
  WebKitWebView* view_ = nullptr;
  std::optional<BridgeAnswer> waiting_;  // asked for, dialog not yet open
  std::unique_ptr<Job> job_;             // from the dialog to the end of the job
  guint idle_ = 0;
};

}  // namespace qingchuan::gtk
