// 晴川历's background part: the reminders with no window, in a process that
// loads neither GTK nor WebKit. The window part hands the process over to it
// when its window closes while reminders are to come (--window-closed), and
// the login entry starts it through `qingchuan --background`. It owns the
// app's name on the session bus like the window part: a later `qingchuan`
// (or a notification's 打开) hands the process back to the window part, and
// `qingchuan --quit` ends it.
#include <gio/gio.h>
#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/app_info.h"
#include "core/instance_lock.h"
#include "core/options.h"
#include "core/programs.h"
#include "gtk/app_folders.h"
#include "gtk/bus_registration.h"
#include "gtk/command_line.h"
#include "gtk/desktop_notices.h"
#include "gtk/reminder_service.h"

namespace {

using namespace qingchuan;

struct Background {
  core::AppInfo info;
  core::Options options;
  std::vector<std::string_view> args;
  GApplication* app = nullptr;
  core::InstanceLock lock;
  std::unique_ptr<gtk::ReminderService> reminders;
  bool reset_parent_pin = false;  // a later start asked for it: the window asks about it
};

// The window part takes the process back, with the same settings.
void open_window(Background* state) {
  const auto program = core::companion_program(core::running_program(), core::kWindowProgram);
  if (!program) return g_warning("%s is missing; no window can be opened", std::string(core::kWindowProgram).c_str());
  if (GDBusConnection* bus = g_application_get_dbus_connection(state->app)) {
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  }
  auto arguments = core::handover_arguments(state->args, false);
  if (state->reset_parent_pin) arguments.emplace_back("--reset-parent-pin");
  const auto failure = core::replace_process(*program, arguments);
  g_warning("starting %s: %s", program->c_str(), failure.c_str());
}

// Started here: take the profile and remind. Another 晴川历 holding it (one
// that no session bus could hand this start to) is left to remind alone.
int start(Background* state) {
  const auto profile = gtk::profile_folder(state->info.identifier);
  if (state->lock.acquire(profile) == core::InstanceLock::Result::kHeldElsewhere) {
    g_message("another instance holds %s; ending", profile.c_str());
    return 0;
  }
  state->reminders = std::make_unique<gtk::ReminderService>(
      state->info, profile, state->options.reminder_timing,
      gtk::ReminderService::Hooks{[](const std::string&, const std::string&) { return false; },
                                  [state] { open_window(state); }, [state] { g_application_quit(state->app); }});
  g_application_hold(state->app);
  if (state->options.window_closed) state->reminders->explain_background_once();
  return 0;
}

// Its own start, and later starts handed over by the session bus: --quit
// ends it, --background finds it running, anything else asks for the window
// (which then asks about --reset-parent-pin).
int on_command_line(GApplication* app, GApplicationCommandLine* line, gpointer data) {
  auto* state = static_cast<Background*>(data);
  if (!g_application_command_line_get_is_remote(line)) return start(state);
  const auto parsed = gtk::options_of(line);
  const auto* options = std::get_if<core::Options>(&parsed);
  if (!options || options->background) return 0;
  if (options->quit) {
    g_application_quit(app);
    return 0;
  }
  state->reset_parent_pin = state->reset_parent_pin || options->reset_parent_pin;
  // After the answer has gone to the start that asked.
  g_idle_add_once([](gpointer self) { open_window(static_cast<Background*>(self)); }, state);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Background state;
  state.info = core::built_app_info();
  state.args.assign(argv + 1, argv + argc);
  const auto parsed = core::parse_options(state.args);
  if (const auto* error = std::get_if<core::OptionsError>(&parsed)) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error->message.c_str());
    return 2;
  }
  state.options = std::get<core::Options>(parsed);
  g_set_prgname(state.info.identifier.c_str());
  g_set_application_name(state.info.name.c_str());
  const gtk::NotifyLibrary notifications(state.info.name);
  // Released before `state`, which its handler points into.
  g_autoptr(GApplication) app = g_application_new(state.info.identifier.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
  state.app = app;
  g_signal_connect(state.app, "command-line", G_CALLBACK(on_command_line), &state);
  if (!gtk::register_on_bus_or_report(state.app)) return 1;
  // A start handed to a running window part must not open its window.
  std::vector<char*> command{argv, argv + argc};
  std::string background = "--background";
  if (!state.options.background) command.push_back(background.data());
  const auto quit = +[](gpointer application) -> gboolean {
    g_application_quit(G_APPLICATION(application));
    return G_SOURCE_CONTINUE;
  };
  const guint term = g_unix_signal_add(SIGTERM, quit, state.app);
  const guint interrupt = g_unix_signal_add(SIGINT, quit, state.app);
  const int status = g_application_run(state.app, static_cast<int>(command.size()), command.data());
  g_source_remove(term);
  g_source_remove(interrupt);
  state.reminders.reset();
  return status;
}
