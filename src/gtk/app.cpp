#include "gtk/app.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/options.h"
#include "gtk/gobject_ptr.h"
#include "gtk/input_method.h"
#include "gtk/scheme.h"
#include "gtk/window.h"

namespace qingchuan::gtk {

namespace {

struct State {
  State(const core::AppInfo& i, core::AssetTable a, core::Options o) : info(i), assets(a), options(o) {}

  const core::AppInfo& info;
  core::AssetTable assets;
  core::Options options;
  GtkApplication* app = nullptr;
  GObjectPtr<WebKitWebContext> context;
  std::unique_ptr<MainWindow> window;
  SignalConnection automation;
  int status = 0;
};

void report_fatal(const core::AppInfo& info, const std::string& reason, bool can_show) {
  std::fprintf(stderr, "%s: running the application failed: %s\n", info.name.c_str(), reason.c_str());
  if (!can_show) return;
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
                                             "%s 无法运行", info.name.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "Running the application failed: %s",
                                           reason.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), info.name.c_str());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

// The profile lives under the XDG data and cache folders, named by the
// identifier, so it is per user and survives restarts and updates. The folders
// are created by WebKit when it first writes, not here.
WebKitWebContext* make_context(const core::AppInfo& info) {
  char* data = g_build_filename(g_get_user_data_dir(), info.identifier.c_str(), nullptr);
  char* cache = g_build_filename(g_get_user_cache_dir(), info.identifier.c_str(), nullptr);
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data, "base-cache-directory", cache, nullptr);
  g_free(data);
  g_free(cache);
  if (!manager || webkit_website_data_manager_is_ephemeral(manager)) {
    throw std::runtime_error("the web view's data store could not be set up");
  }
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  // One document, no history: the smallest memory cache fits.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return context;
}

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto* state = static_cast<State*>(data);
  return state->window ? state->window->view() : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* state = static_cast<State*>(data);
  WebKitApplicationInfo* app_info = webkit_application_info_new();
  webkit_application_info_set_name(app_info, state->info.name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  std::sscanf(state->info.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(app_info, static_cast<guint64>(major), static_cast<guint64>(minor),
                                      static_cast<guint64>(micro));
  webkit_automation_session_set_application_info(session, app_info);
  webkit_application_info_unref(app_info);
  // The session lives as long as the context; so does this handler.
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), state);
}

void fatal_and_quit(State* state, const std::string& reason) {
  report_fatal(state->info, reason, true);
  state->status = 1;
  state->window.reset();
  g_application_quit(G_APPLICATION(state->app));
}

void on_activate(GApplication*, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (state->window) {
    state->window->present();  // a second start brings the running window forward
    return;
  }
  try {
    state->context = GObjectPtr<WebKitWebContext>::adopt(make_context(state->info));
    // Before any web view exists: a view created earlier would not know the scheme.
    register_app_scheme(state->context.get(), state->assets);
    if (state->options.automation) {
      webkit_web_context_set_automation_allowed(state->context.get(), TRUE);
      state->automation = connect(state->context.get(), "automation-started", on_automation_started, state);
    }
    state->window = std::make_unique<MainWindow>(
        state->app, state->context.get(), state->info, state->assets, state->options,
        [state](const std::string& reason) {
          // Left to the main loop: the window that reports this is destroyed here.
          auto* copy = new std::pair<State*, std::string>(state, reason);
          g_idle_add_once([](gpointer p) {
            std::unique_ptr<std::pair<State*, std::string>> args(static_cast<std::pair<State*, std::string>*>(p));
            fatal_and_quit(args->first, args->second);
          }, copy);
        });
  } catch (const std::exception& e) {
    fatal_and_quit(state, e.what());
  }
}

// SIGTERM (logout, a service manager) and SIGINT take the same way out as the
// close button, so the page's last writes are kept.
gboolean on_signal(gpointer data) {
  auto* state = static_cast<State*>(data);
  if (state->window) state->window->request_close();
  else g_application_quit(G_APPLICATION(state->app));
  return G_SOURCE_CONTINUE;
}

}  // namespace

int run(const core::AppInfo& info, core::AssetTable assets, int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const auto parsed = core::parse_options(args);
  if (const auto* error = std::get_if<core::OptionsError>(&parsed)) {
    std::fprintf(stderr, "%s: %s\nusage: %s [--hardware-acceleration=on|off] [--automation] [--print-to-file=PATH]\n", info.name.c_str(),
                 error->message.c_str(), argv[0]);
    return 2;
  }

  // The program name doubles as the X11 window class, which desktop files
  // match against the identifier.
  g_set_prgname(info.identifier.c_str());
  g_set_application_name(info.name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    report_fatal(info, "no display could be opened", false);
    return 1;
  }
  avoid_xim_input_module();

  State state(info, assets, std::get<core::Options>(parsed));
  state.app = gtk_application_new(info.identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(state.app, "activate", G_CALLBACK(on_activate), &state);
  const guint term = g_unix_signal_add(SIGTERM, on_signal, &state);
  const guint interrupt = g_unix_signal_add(SIGINT, on_signal, &state);

  // GTK has parsed its own options already; ours are not GApplication's.
  char* program[] = {argv[0], nullptr};
  const int status = g_application_run(G_APPLICATION(state.app), 1, program);

  g_source_remove(term);
  g_source_remove(interrupt);
  state.window.reset();
  state.automation.disconnect();
  state.context.reset();
  g_object_unref(state.app);
  return state.status != 0 ? state.status : status;
}

}  // namespace qingchuan::gtk
