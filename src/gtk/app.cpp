#include "gtk/app.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <malloc.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/instance_lock.h"
#include "core/options.h"
#include "core/programs.h"
#include "core/storage_guard.h"
#include "gtk/app_folders.h"
#include "gtk/bus_registration.h"
#include "gtk/command_line.h"
#include "gtk/desktop_notices.h"
#include "gtk/gobject_ptr.h"
#include "gtk/input_method.h"
#include "gtk/opengl_scope.h"
#include "gtk/reminder_service.h"
#include "gtk/scheme.h"
#include "gtk/window.h"

namespace qingchuan::gtk {

namespace {

struct State {
  State(const core::AppInfo& i, core::AssetTable a, core::Options o, std::vector<std::string_view> g)
      : info(i), assets(a), options(o), args(std::move(g)) {}

  const core::AppInfo& info;
  core::AssetTable assets;
  core::Options options;
  std::vector<std::string_view> args;  // the command line after the program's name
  GtkApplication* app = nullptr;
  core::InstanceLock lock;
  core::StoragePaths storage_paths;
  std::optional<core::StorageOutcome> storage;
  GObjectPtr<WebKitWebContext> context;
  std::unique_ptr<MainWindow> window;
  SignalConnection automation;
  std::unique_ptr<ReminderService> reminders;  // from the claim of the profile to the end
  bool quitting = false;                       // the way out was asked for: the closing window ends the app
  bool release_pending = false;                // a closed window waits to be let go
  bool parent_pin_reset = false;               // --reset-parent-pin, until the page has taken it
  int status = 0;
};

// A message box of the app's own, over `parent` when there is one. Blocks
// until it is answered only when asked to (before any window exists).
void show_message(GtkWindow* parent, const std::string& title, GtkMessageType type, const std::string& primary,
                  const std::string& secondary, bool wait) {
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s", primary.c_str());
  if (!secondary.empty()) {
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", secondary.c_str());
  }
  gtk_dialog_add_button(GTK_DIALOG(dialog), "确定", GTK_RESPONSE_OK);
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  if (parent) gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  if (wait) {
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return;
  }
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

void report_fatal(const core::AppInfo& info, const FatalReason& reason, bool can_show) {
  std::fprintf(stderr, "%s: running the application failed: %s\n", info.name.c_str(), reason.log.c_str());
  if (can_show) show_message(nullptr, info.name, GTK_MESSAGE_ERROR, info.name + " 无法运行", reason.shown, true);
}

// `data` is the profile, or a temporary copy of it when it cannot be written.
WebKitWebContext* make_context(const core::AppInfo& info, const std::filesystem::path& data) {
  const auto cache = cache_folder(info.identifier);
  g_autoptr(WebKitWebsiteDataManager) manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  if (!manager || webkit_website_data_manager_is_ephemeral(manager)) return nullptr;
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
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
  g_autoptr(WebKitApplicationInfo) app_info = webkit_application_info_new();
  webkit_application_info_set_name(app_info, state->info.name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  std::sscanf(state->info.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(app_info, static_cast<guint64>(major), static_cast<guint64>(minor),
                                      static_cast<guint64>(micro));
  webkit_automation_session_set_application_info(session, app_info);
  // The session lives as long as the context; so does this handler.
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), state);
}

void fatal_and_quit(State* state, const FatalReason& reason) {
  report_fatal(state->info, reason, true);
  state->status = 1;
  state->window.reset();
  g_application_quit(G_APPLICATION(state->app));
}

// Looks after the storage before the web view may open it (see
// core/storage_guard.h) and says what the user must know.
void prepare_storage(State* state) {
  state->storage_paths = {profile_folder(state->info.identifier), runtime_folder(state->info.identifier)};
  state->storage = core::prepare_storage(state->storage_paths, std::chrono::system_clock::now());
  g_message("%s", state->storage->log.c_str());
}

enum class LastBackup { kTake, kSkip };
void quit_app(State* state, LastBackup last_backup = LastBackup::kTake);

// The reminders' questions to the page are not waited for: it beeps, marks
// missed reminders or switches tabs.
constexpr guint kPageQuestionMs = 1500;

// Questions from the reminders reach the page while its window is on screen.
bool ask_page_on_screen(State* state, const std::string& name, const std::string& detail) {
  if (!state->window || !state->window->on_screen()) return false;
  state->window->bridge().ask(name, detail, kPageQuestionMs, [](std::optional<std::string>) {});
  return true;
}

// The page takes the request at its start (parent.takeResetRequest); a page
// already running is told that one is waiting.
void request_parent_pin_reset(State* state) {
  state->parent_pin_reset = true;
  if (state->window) {
    state->window->bridge().ask("parent.resetRequested", "null", kPageQuestionMs, [](std::optional<std::string>) {});
  }
}

void open_today(State* state) {
  if (!state->window) return g_application_activate(G_APPLICATION(state->app));
  state->window->present();
  state->window->bridge().ask("reminders.showToday", "null", kPageQuestionMs, [](std::optional<std::string>) {});
}

// Makes this process the one 晴川历 of the profile: it takes the profile,
// starts the reminders and holds the application until it is asked to end.
// Without a session bus a second start is not handed to the first; the lock
// keeps it off the storage the first one is using.
bool claim_profile(State* state, bool quietly) {
  if (state->reminders) return true;
  const auto profile = profile_folder(state->info.identifier);
  const auto locked = state->lock.acquire(profile);
  if (locked == core::InstanceLock::Result::kHeldElsewhere) {
    g_message("another instance holds %s; ending", profile.c_str());
    if (!quietly) {
      // Without a session bus the running one cannot be asked to reset the PIN.
      const std::string advice =
          state->parent_pin_reset ? "请先关闭正在运行的" + state->info.name + "，再运行 qingchuan --reset-parent-pin。"
                                  : "请使用已经打开的" + state->info.name + "窗口。";
      show_message(nullptr, state->info.name, GTK_MESSAGE_INFO, state->info.name + " 已经在运行。", advice, true);
    }
    return false;
  }
  if (locked == core::InstanceLock::Result::kUnavailable) {
    g_message("no instance lock in %s; the storage checks decide", profile.c_str());
  }
  state->reminders = std::make_unique<ReminderService>(
      state->info, profile, state->options.reminder_timing,
      ReminderService::Hooks{[state](const std::string& name, const std::string& detail) {
                               return ask_page_on_screen(state, name, detail);
                             },
                             [state] { open_today(state); }, [state] { quit_app(state); }});
  g_application_hold(G_APPLICATION(state->app));
  return true;
}

void on_activate(GApplication* app, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (state->window) {
    state->window->present();  // a second start brings the running window forward
    return;
  }
  if (!claim_profile(state, false)) return g_application_quit(app);
  const bool first_window = !state->storage;
  if (first_window) prepare_storage(state);
  state->context = GObjectPtr<WebKitWebContext>::adopt(make_context(state->info, state->storage->web_data));
  let_helper_processes_use_opengl();
  if (!state->context) {
    return fatal_and_quit(state, {"the web view's data store could not be set up", "网页视图的数据存储无法建立。"});
  }
  // Before any web view exists: a view created earlier would not know the scheme.
  register_app_scheme(state->context.get(), state->assets);
  if (state->options.automation) {
    webkit_web_context_set_automation_allowed(state->context.get(), TRUE);
    state->automation = connect(state->context.get(), "automation-started", on_automation_started, state);
  }
  state->window = std::make_unique<MainWindow>(
      state->app, state->context.get(), state->info, state->assets, state->options,
      PageFacts{.storage_persistent = state->storage->persistent,
                .backup_interval = state->options.backup_interval,
                .reminders_host_delivers = true},
      [state](const FatalReason& reason) {
        // Left to the main loop: the window that reports this is destroyed here.
        auto* copy = new std::pair<State*, FatalReason>(state, reason);
        g_idle_add_once(
            [](gpointer p) {
              std::unique_ptr<std::pair<State*, FatalReason>> args(static_cast<std::pair<State*, FatalReason>*>(p));
              fatal_and_quit(args->first, args->second);
            },
            copy);
      });
  state->window->bridge().add_method("parent.takeResetRequest", [state](const std::string&, BridgeAnswer answer) {
    answer.resolve(std::exchange(state->parent_pin_reset, false) ? "true" : "false");
  });
  for (const auto method : ReminderService::kPageMethods) {
    state->window->bridge().add_method(std::string(method),
                                       [state, method](const std::string& params, BridgeAnswer answer) {
                                         const auto reply = state->reminders->answer(method, params);
                                         if (reply.ok) answer.resolve(reply.payload);
                                         else answer.reject(reply.payload);
                                       });
  }
  if (first_window && !state->storage->notice.empty()) {
    show_message(state->window->window(), state->info.name, GTK_MESSAGE_WARNING, state->storage->notice, "", false);
  }
}

// The background part takes the process over: the same process and the same
// reminders, without GTK and WebKit, which stay loaded in a process that has
// shown the window. Returns only when it could not, and this process then
// goes on reminding itself.
void hand_over_to_background(State* state) {
  const auto program = core::companion_program(core::running_program(), core::kBackgroundProgram);
  if (!program) {
    g_warning("%s is missing; reminding goes on in this process", std::string(core::kBackgroundProgram).c_str());
    return;
  }
  if (state->storage) core::remove_snapshot(*state->storage, state->storage_paths);
  if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(state->app))) {
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  }
  const auto failure = core::replace_process(*program, core::handover_arguments(state->args, true));
  g_warning("starting %s: %s; reminding goes on in this process", program->c_str(), failure.c_str());
  state->storage.reset();  // the next window looks after the storage afresh
}

// The window and its web view are let go once closed, and the web context
// with them, so that its web and network processes end: reminding in the
// background needs none of them.
void release_window(gpointer data) {
  auto* state = static_cast<State*>(data);
  state->release_pending = false;
  state->window.reset();
  state->automation.disconnect();
  state->context.reset();
  malloc_trim(0);
  if (state->quitting || !state->reminders || !state->reminders->keeps_app_running()) {
    return g_application_quit(G_APPLICATION(state->app));
  }
  g_message("the window is closed; reminders go on in the background");
  hand_over_to_background(state);
  state->reminders->explain_background_once();
}

// The window is being destroyed, from inside its own close sequence.
void on_window_removed(GtkApplication*, GtkWindow*, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (!state->window || state->release_pending) return;
  state->release_pending = true;
  g_idle_add_once(release_window, state);
}

// Ends the app the way the close button does, so the page's last writes are
// kept, but without staying in the background; asked for by the user (--quit,
// 退出), the page first hands over its last backup.
void quit_app(State* state, LastBackup last_backup) {
  state->quitting = true;
  if (!state->window) return g_application_quit(G_APPLICATION(state->app));
  if (last_backup == LastBackup::kTake) state->window->close_after_backup();
  else state->window->request_close();
}

// --quit reached no other 晴川历 on the session bus. Without a bus one may
// still run on this profile, out of reach.
int report_nothing_to_quit(State* state, GApplicationCommandLine* line) {
  core::InstanceLock probe;
  if (probe.acquire(profile_folder(state->info.identifier)) == core::InstanceLock::Result::kHeldElsewhere) {
    g_application_command_line_printerr(line, "%s: the running instance cannot be reached without a session bus\n",
                                        state->info.name.c_str());
    return 1;
  }
  g_application_command_line_print(line, "%s is not running\n", state->info.name.c_str());
  return 0;
}

// Every start arrives here, in the first process: its own, and those of
// later starts, which the session bus hands over (is_remote). A later start
// opens the window, or with --quit ends the app; with --background it
// finds the app running already and does nothing; with --reset-parent-pin
// it has the running window ask about removing the PIN.
int on_command_line(GApplication* app, GApplicationCommandLine* line, gpointer data) {
  auto* state = static_cast<State*>(data);
  const auto parsed = options_of(line);
  const auto* options = std::get_if<core::Options>(&parsed);
  if (!options) return 2;  // refused by the start that sent it
  const bool here = !g_application_command_line_get_is_remote(line);
  if (options->quit) {
    if (here) return report_nothing_to_quit(state, line);
    quit_app(state);
    return 0;
  }
  if (options->reset_parent_pin && here) {
    state->parent_pin_reset = true;
  } else if (options->reset_parent_pin) {
    request_parent_pin_reset(state);
    g_application_command_line_print(line, "%s is running: confirm removing the parent PIN in its window\n",
                                     state->info.name.c_str());
  }
  if (here && !claim_profile(state, options->background)) return 0;
  if (!options->background) g_application_activate(app);
  return 0;
}

// WebKit ends the process with a fatal log message (GLib then traps) when a
// helper process dies before it has even reported its id. The user gets the
// app's fatal message instead of a silent crash; the process ends as GLib
// would have ended it, only without the trap.
const core::AppInfo* fatal_log_info = nullptr;

void on_log(const char* domain, GLogLevelFlags level, const char* message, gpointer data) {
  if (!(level & G_LOG_LEVEL_ERROR) || !fatal_log_info) return g_log_default_handler(domain, level, message, data);
  report_fatal(*fatal_log_info, {message, "显示界面的网页进程刚启动就意外退出了。"}, true);
  _exit(1);
}

// SIGTERM (logout, a service manager) and SIGINT take the same way out as the
// close button, so the page's last writes are kept; at logout there is no
// time to wait for a backup as well.
gboolean on_signal(gpointer data) {
  quit_app(static_cast<State*>(data), LastBackup::kSkip);
  return G_SOURCE_CONTINUE;
}

}  // namespace

int run(const core::AppInfo& info, core::AssetTable assets, int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const auto parsed = core::parse_options(args);
  if (const auto* error = std::get_if<core::OptionsError>(&parsed)) {
    std::fprintf(stderr,
                 "%s: %s\nusage: %s [--background | --quit] [--hardware-acceleration=on|off] [--automation] "
                 "[--print-to-file=PATH] [--snooze-seconds=N] [--clock-offset-seconds=N] [--sleep-adds-seconds=N] "
                 "[--reset-parent-pin]\n",
                 info.name.c_str(), error->message.c_str(), argv[0]);
    return 2;
  }

  // A start in the background (at login) needs neither GTK nor WebKit: the
  // background part takes over at once, or, when it is missing, this process
  // reminds without a window.
  if (std::get<core::Options>(parsed).background) {
    if (const auto program = core::companion_program(core::running_program(), core::kBackgroundProgram)) {
      const std::vector<std::string> same(args.begin(), args.end());
      std::fprintf(stderr, "%s: starting %s: %s\n", info.name.c_str(), program->c_str(),
                   core::replace_process(*program, same).c_str());
    }
  }

  if (std::get<core::Options>(parsed).acceleration != core::HardwareAcceleration::kAlways) {
    keep_opengl_out_of_this_process();
  }

  // The program name doubles as the X11 window class, which desktop files
  // match against the identifier.
  g_set_prgname(info.identifier.c_str());
  g_set_application_name(info.name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    report_fatal(info, {"no display could be opened", "无法打开显示器。"}, false);
    return 1;
  }
  avoid_xim_input_module();
  fatal_log_info = &info;
  g_log_set_default_handler(on_log, nullptr);

  // Shared by the window and the reminders; it outlives both.
  const NotifyLibrary notifications(info.name);
  State state(info, assets, std::get<core::Options>(parsed), args);
  // Released before `state`, which its handlers point into.
  g_autoptr(GtkApplication) app = gtk_application_new(info.identifier.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
  state.app = app;
  g_signal_connect(state.app, "activate", G_CALLBACK(on_activate), &state);
  g_signal_connect(state.app, "command-line", G_CALLBACK(on_command_line), &state);
  g_signal_connect(state.app, "window-removed", G_CALLBACK(on_window_removed), &state);
  if (!register_on_bus_or_report(G_APPLICATION(state.app))) return 1;
  const guint term = g_unix_signal_add(SIGTERM, on_signal, &state);
  const guint interrupt = g_unix_signal_add(SIGINT, on_signal, &state);

  // The whole command line goes to the first instance's command-line handler.
  const int status = g_application_run(G_APPLICATION(state.app), argc, argv);

  g_source_remove(term);
  g_source_remove(interrupt);
  state.window.reset();
  state.automation.disconnect();
  state.context.reset();
  state.reminders.reset();
  if (state.storage) core::remove_snapshot(*state.storage, state.storage_paths);
  return state.status != 0 ? state.status : status;
}

}  // namespace qingchuan::gtk
