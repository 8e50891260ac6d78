#include "gtk/window.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "core/address.h"
#include "core/build_config.h"

namespace qingchuan::gtk {

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 720;
constexpr int kMinWidth = 360;
constexpr int kMinHeight = 480;
// Long enough for a page's pagehide handlers and the storage write behind
// them; short enough that a stuck page cannot keep a closed app alive.
constexpr guint kCloseWaitMs = 2500;
// How long closing waits for the page to say whether edits are unsaved, and
// for it to save them.
constexpr guint kPageAnswerMs = 1500;
// How long closing waits for the page to hand over its last backup and the
// host to write it; the window is already hidden by then.
constexpr guint kBackupAnswerMs = 3000;

// The close question; its buttons in the order a GNOME dialog puts them.
constexpr const char* kUnsavedQuestion = "设置有未保存的修改";
enum UnsavedAnswer { kDiscard = 1, kCancel = 2, kSaveAndClose = 3 };

// The page build's icons, largest first; the first one present becomes the window icon.
constexpr std::array<std::string_view, 3> kIconPaths{"/assets/icons/icon-512.png", "/assets/icons/icon-256.png",
                                                     "/assets/icons/icon-192.png"};

void set_icon(GtkWindow* window, core::AssetTable assets) {
  for (const auto path : kIconPaths) {
    const auto* asset = core::find_asset(assets, path);
    if (!asset) continue;
    const auto bytes = core::decompress(*asset);
    if (!bytes) continue;
    g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new();
    g_autoptr(GError) error = nullptr;
    if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes->data()), bytes->size(), &error) &&
        gdk_pixbuf_loader_close(loader, &error)) {
      GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader);
      gtk_window_set_icon(window, icon);
      gtk_window_set_default_icon(icon);
      return;
    }
    g_warning("window icon %.*s: %s", static_cast<int>(path.size()), path.data(), error->message);
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_message("the page build has no window icon; the window goes without one");
}

// The page's reminder poller is a one-second interval. Once the window is
// minimized WebKit marks the page hidden and aligns its timers to whole
// seconds, which turns that interval into two seconds (measured with
// benchmarks/hidden-reminders.mjs), so a reminder could come up to two seconds
// into its minute. The app stays open in the background precisely to remind,
// and one timer a second costs nothing, so this view is not throttled.
// WebKit lists the switch among the features meant for embedders.
void keep_timers_running_when_hidden(WebKitSettings* settings) {
  g_autoptr(WebKitFeatureList) features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (std::string_view(webkit_feature_get_identifier(feature)) == "HiddenPageDOMTimerThrottling") {
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
      return;
    }
  }
  g_warning("this WebKit has no HiddenPageDOMTimerThrottling feature; a minimized window's timers may run slower");
}

WebKitSettings* make_settings(const core::Options& options) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings, options.acceleration == core::HardwareAcceleration::kAlways
                                                                 ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                                 : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  keep_timers_running_when_hidden(settings);
  return settings;
}

}  // namespace

MainWindow::MainWindow(GtkApplication* app, WebKitWebContext* context, const core::AppInfo& info,
                       core::AssetTable assets, const core::Options& options, PageFacts facts, FatalHandler on_fatal)
    : on_fatal_(std::move(on_fatal)),
      window_(gtk_application_window_new(app)),
      view_(nullptr),
      content_(GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new())),
      bridge_(content_.get(), info, facts),
      notifications_(context),
      downloads_(context),
      script_dialogs_(GTK_WINDOW(window_), info.name),
      printing_(GTK_WINDOW(window_), options.print_to_file) {
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, info.name.c_str());
  // Without client-side decorations the default size is the inner size.
  gtk_window_set_default_size(window, kWidth, kHeight);
  GdkGeometry hints{};
  hints.min_width = kMinWidth;
  hints.min_height = kMinHeight;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  set_icon(window, assets);

  g_autoptr(WebKitSettings) settings = make_settings(options);
  // The view must be created as automation-controlled for WebDriver to accept
  // it; that flag changes nothing about what the page may load, but WebKit
  // then ignores window.print(), so printing is tried in a plain start.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                       content_.get(), "settings", settings, "is-controlled-by-automation",
                                       options.automation ? TRUE : FALSE, nullptr));
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  bridge_.attach(view_);
  notifications_.attach(view_);
  downloads_.attach(bridge_, view_);
  // WebDriver can answer only WebKit's own boxes, so a window driven by tests
  // keeps them.
  if (!options.automation) script_dialogs_.attach(view_);
  printing_.attach(bridge_, view_);
  backups_.attach(bridge_, window_);
  links_ = std::make_unique<Links>(view_);

  delete_ = connect(window_, "delete-event", on_delete, this);
  close_ = connect(view_, "close", on_view_close, this);
  load_changed_ = connect(view_, "load-changed", on_load_changed, this);
  load_failed_ = connect(view_, "load-failed", on_load_failed, this);
  terminated_ = connect(view_, "web-process-terminated", on_terminated, this);
  zoom_ = connect(view_, "notify::zoom-level", on_zoom, this);

  gtk_widget_show_all(window_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  const std::string start(build::kStartPage);
  webkit_web_view_load_uri(view_, start.c_str());
}

MainWindow::~MainWindow() {
  if (close_timeout_) g_source_remove(close_timeout_);
  if (window_) gtk_widget_destroy(window_);
}

void MainWindow::request_close() {
  if (closing_) return;
  closing_ = true;
  gtk_widget_hide(window_);
  links_->allow_closing_page();
  close_timeout_ = g_timeout_add(
      kCloseWaitMs,
      [](gpointer self) {
        g_message("the page did not finish closing in time; quitting anyway");
        static_cast<MainWindow*>(self)->close_timeout_ = 0;
        static_cast<MainWindow*>(self)->finish_close();
        return G_SOURCE_REMOVE;
      },
      this);
  webkit_web_view_load_uri(view_, "about:blank");
}

void MainWindow::close_when_agreed() {
  if (closing_ || asking_) return;
  if (!started_) return request_close();
  asking_ = true;
  ask_page("settings.unsaved", kPageAnswerMs, [](MainWindow& self, std::optional<std::string> answer) {
    if (answer == "true") return self.ask_about_unsaved_edits();
    self.back_up_then_close();
  });
}

void MainWindow::close_after_backup() {
  if (closing_) return;
  if (!started_ || asking_) return request_close();
  back_up_then_close();
}

void MainWindow::ask_page(const char* name, guint timeout_ms, PageAnswer then) {
  std::weak_ptr<MainWindow*> alive = alive_;
  bridge_.ask(name, "null", timeout_ms, [alive, then = std::move(then)](std::optional<std::string> answer) {
    if (const auto self = alive.lock()) then(**self, std::move(answer));
  });
}

void MainWindow::ask_about_unsaved_edits() {
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(window_), GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING,
                                             GTK_BUTTONS_NONE, "%s", kUnsavedQuestion);
  gtk_window_set_title(GTK_WINDOW(dialog), gtk_window_get_title(GTK_WINDOW(window_)));
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  // A quit from outside (--quit, SIGTERM) may end the window while the
  // question is open; the question goes with it and never answers into it.
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "不保存", kDiscard);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "取消", kCancel);
  GtkWidget* save = gtk_dialog_add_button(GTK_DIALOG(dialog), "保存并关闭", kSaveAndClose);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kSaveAndClose);
  gtk_widget_grab_focus(save);
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* question, int response, gpointer data) {
                     auto* self = static_cast<MainWindow*>(data);
                     gtk_widget_destroy(GTK_WIDGET(question));
                     self->asking_ = false;
                     if (response == kSaveAndClose) self->save_then_close();
                     else if (response == kDiscard) self->back_up_then_close();
                   }),
                   this);
  gtk_widget_show(dialog);
}

// The window stays open when the save did not stick: the page then shows that
// it could not save, and nothing is lost by closing.
void MainWindow::save_then_close() {
  asking_ = true;
  ask_page("settings.save", kPageAnswerMs, [](MainWindow& self, std::optional<std::string> answer) {
    if (answer == "true") return self.back_up_then_close();
    self.asking_ = false;
    g_warning("the settings could not be saved; the window stays open");
  });
}

// The page builds the backup and hands it to backup.write; it answers once
// the host has written it (or found it unchanged).
void MainWindow::back_up_then_close() {
  asking_ = true;
  gtk_widget_hide(window_);
  ask_page("backup.now", kBackupAnswerMs, [](MainWindow& self, std::optional<std::string>) {
    self.asking_ = false;
    self.request_close();
  });
}

void MainWindow::finish_close() {
  if (close_timeout_) g_source_remove(close_timeout_);
  close_timeout_ = 0;
  if (!window_) return;
  // The handlers go first: destroying the view emits signals of its own.
  delete_.disconnect();
  close_.disconnect();
  load_changed_.disconnect();
  load_failed_.disconnect();
  terminated_.disconnect();
  zoom_.disconnect();
  GtkWidget* window = std::exchange(window_, nullptr);
  view_ = nullptr;
  gtk_widget_destroy(window);  // the application hears of it through its window-removed signal
}

gboolean MainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<MainWindow*>(self)->close_when_agreed();
  return TRUE;
}

// WebDriver's "close window" and a page's window.close() arrive here.
void MainWindow::on_view_close(WebKitWebView*, gpointer self) { static_cast<MainWindow*>(self)->close_when_agreed(); }

void MainWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  if (event != WEBKIT_LOAD_FINISHED) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (self->closing_) {
    if (uri && std::string_view(uri) == "about:blank") self->finish_close();
    return;
  }
  self->started_ = true;
}

gboolean MainWindow::on_load_failed(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  g_warning("loading %s: %s", uri, error->message);
  if (self->closing_) self->finish_close();
  return FALSE;
}

void MainWindow::on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED                 ? "crashed"
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory"
                                                                         : "was ended";
  if (self->closing_) return self->finish_close();
  if (!self->started_) {
    self->on_fatal_({std::string("the web view's process ") + why + " before the page could load",
                     "显示界面的网页进程在页面加载前意外退出。"});
    return;
  }
  g_warning("the web view's process %s; reloading the page", why);
  const std::string start(build::kStartPage);
  webkit_web_view_load_uri(view, start.c_str());
}

// WebKitGTK has no switch for zoom gestures and shortcuts, so any zoom change
// is undone: the page lays itself out for 100 %.
void MainWindow::on_zoom(GObject* view, GParamSpec*, gpointer) {
  if (webkit_web_view_get_zoom_level(WEBKIT_WEB_VIEW(view)) != 1.0) {
    webkit_web_view_set_zoom_level(WEBKIT_WEB_VIEW(view), 1.0);
  }
}

}  // namespace qingchuan::gtk
