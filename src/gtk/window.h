// The one window: a GTK window holding the web view, with the page services
// attached, and the close sequence that lets the page finish its writes.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/app_info.h"
#include "core/assets.h"
#include "core/options.h"
#include "gtk/backups.h"
#include "gtk/bridge.h"
#include "gtk/downloads.h"
#include "gtk/gobject_ptr.h"
#include "gtk/links.h"
#include "gtk/notifications.h"
#include "gtk/printing.h"
#include "gtk/script_dialogs.h"

namespace qingchuan::gtk {

/// A failure that ends the start: in English for the log, in Chinese for the user.
struct FatalReason {
  std::string log;
  std::string shown;
};

class MainWindow {
 public:
  using FatalHandler = std::function<void(const FatalReason& reason)>;

  /// Creates the window and its web view and starts loading the start page.
  /// `on_fatal` is called when the web view turns out unusable before the
  /// start page has loaded.
  MainWindow(GtkApplication* app, WebKitWebContext* context, const core::AppInfo& info, core::AssetTable assets,
             const core::Options& options, PageFacts facts, FatalHandler on_fatal);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  WebKitWebView* view() const { return view_; }
  /// Where the app's own seams add their methods for this window's page.
  Bridge& bridge() { return bridge_; }
  GtkWindow* window() const { return GTK_WINDOW(window_); }
  /// Whether the window is shown: not hidden by the close sequence, nor destroyed at its end.
  bool on_screen() const { return window_ && gtk_widget_get_visible(window_); }
  void present() {
    if (window_) gtk_window_present(GTK_WINDOW(window_));
  }

  /// Hides the window, moves the page to a blank one so that its pagehide and
  /// visibilitychange handlers run to the end, then destroys the window (the
  /// application then decides whether it ends) once that load has finished or
  /// after a bounded wait.
  void request_close();

  /// The user's way out (the close button, a page's window.close()): first asks
  /// the page whether settings edits are unsaved and, if so, the user whether
  /// to save them, then has the page hand over a last backup. A page that
  /// does not answer in time does not hold it up.
  void close_when_agreed();

  /// Quitting from outside the window (退出 on a note, --quit): no question
  /// about settings edits, but the page still hands over its last backup,
  /// unless a question is already open.
  void close_after_backup();

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_view_close(WebKitWebView*, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer self);
  static void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
  static void on_zoom(GObject*, GParamSpec*, gpointer self);
  /// The page's answer to a question of the close sequence.
  using PageAnswer = std::function<void(MainWindow& self, std::optional<std::string> answer)>;
  /// Asks the page `name`; `then` runs with the answer only if this window
  /// still exists by then.
  void ask_page(const char* name, guint timeout_ms, PageAnswer then);
  void finish_close();
  void ask_about_unsaved_edits();
  void save_then_close();
  void back_up_then_close();

  FatalHandler on_fatal_;
  GtkWidget* window_;    // owned by GTK's list of toplevels; destroyed in finish_close()
  WebKitWebView* view_;  // owned by window_
  GObjectPtr<WebKitUserContentManager> content_;
  Bridge bridge_;
  Notifications notifications_;
  Downloads downloads_;
  ScriptDialogs script_dialogs_;
  Printing printing_;
  Backups backups_;
  std::unique_ptr<Links> links_;
  bool started_ = false;
  bool closing_ = false;
  bool asking_ = false;  // a close is waiting for the page or the user
  // Answers from the page may arrive after this window is gone.
  std::shared_ptr<MainWindow*> alive_ = std::make_shared<MainWindow*>(this);
  guint close_timeout_ = 0;
  SignalConnection delete_, close_, load_changed_, load_failed_, terminated_, zoom_;
};

}  // namespace qingchuan::gtk
