/*
 * Serves the page's backup calls over the bridge. Writing, listing and reading run on a worker
 * thread and are answered on the main thread, so slow file work does not block the window; opening
 * the folder starts on the main thread and is answered when the launch finishes. The handlers and
 * the object share one backup folder, which the destructor closes with a time limit. `attach` must
 * run before the folder can be opened, because it supplies the widget whose display is used.
 */
#include "gtk/backups.h"

#include <chrono>
#include <functional>
#include <utility>

#include "core/backup_bridge.h"
#include "core/build_config.h"
#include "gtk/app_folders.h"

namespace qingchuan::gtk {

namespace {

// How long ending the app waits for a backup being written.
constexpr std::chrono::seconds kCloseWait{10};

// One call answered from a worker thread: `run` works there, the answer is
// given back on the main thread.
struct Work {
  std::function<core::BackupAnswer()> run;
  BridgeAnswer reply;
  core::BackupAnswer answer{};
};

void answer_from_worker(std::function<core::BackupAnswer()> run, BridgeAnswer reply) {
  auto* work = new Work{std::move(run), std::move(reply)};
  // The callback runs in the main context current here, so this must be called on the main thread.
  // The running thread holds its own reference to the task, so dropping ours on return is
  // harmless.
  g_autoptr(GTask) task = g_task_new(
      nullptr, nullptr,
      [](GObject*, GAsyncResult*, gpointer data) {
        // Takes `work` back, freeing it after either answer.
        std::unique_ptr<Work> done(static_cast<Work*>(data));
        g_message("%s", done->answer.log.c_str());
        if (done->answer.reply.ok) done->reply.resolve(done->answer.reply.payload);
        else done->reply.reject(done->answer.reply.payload);
      },
      work);
  // No destroy function: the completion callback owns `work`, and a second owner would free it
  // twice.
  g_task_set_task_data(task, work, nullptr);
  g_task_run_in_thread(task, [](GTask* running, gpointer, gpointer data, GCancellable*) {
    auto* job = static_cast<Work*>(data);
    // Stored before the task returns, since that is what lets the main thread read it.
    job->answer = job->run();
    g_task_return_boolean(running, TRUE);
  });
}

std::filesystem::path backups_folder() { return profile_folder(build::kIdentifier) / "backups"; }

void on_folder_shown(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<BridgeAnswer> answer(static_cast<BridgeAnswer*>(data));
  g_autoptr(GError) error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error)) {
    answer->resolve("true");
    return;
  }
  g_warning("showing the backups folder: %s", error->message);
  answer->reject(std::string("could not open the folder: ") + error->message);
}

}  // namespace

Backups::Backups() : folder_(std::make_shared<core::BackupFolder>(backups_folder())) {}

Backups::~Backups() { folder_->close(kCloseWait); }

void Backups::attach(Bridge& bridge, GtkWidget* widget) {
  widget_ = widget;
  // The handlers hold the folder, not this object: a worker may finish after the window is gone.
  auto folder = folder_;
  bridge.add_method(
      "backup.write",
      [folder](const std::string& params, BridgeAnswer answer) {
        // Stamped on arrival, so a wait for a free worker does not shift the backup's time.
        const auto now = core::local_stamp(std::chrono::system_clock::now());
        // `params` is captured by value because the worker can outlast the handler's reference.
        answer_from_worker([folder, params, now] { return core::backup_write(*folder, params, now); },
                           std::move(answer));
      },
      core::kMaxBackupMessageBytes);
  bridge.add_method("backup.list", [folder](const std::string&, BridgeAnswer answer) {
    answer_from_worker([folder] { return core::backup_list(*folder); }, std::move(answer));
  });
  bridge.add_method("backup.read", [folder](const std::string& params, BridgeAnswer answer) {
    answer_from_worker([folder, params] { return core::backup_read(*folder, params); }, std::move(answer));
  });
  bridge.add_method("backup.openFolder",
                    [this](const std::string&, BridgeAnswer answer) { open_folder(std::move(answer)); });
}

void Backups::open_folder(BridgeAnswer answer) {
  // Made first, so the folder can be shown before any backup exists.
  if (const auto error = folder_->make_folder()) return answer.reject("could not make the folder: " + error->message);
  g_autoptr(GError) error = nullptr;
  g_autofree char* uri = g_filename_to_uri(folder_->path().c_str(), nullptr, &error);
  if (!uri) return answer.reject(std::string("could not open the folder: ") + error->message);
  g_autoptr(GdkAppLaunchContext) launch = gdk_display_get_app_launch_context(gtk_widget_get_display(widget_));
  // `on_folder_shown` frees this copy, on success and on failure.
  g_app_info_launch_default_for_uri_async(uri, G_APP_LAUNCH_CONTEXT(launch), nullptr, on_folder_shown,
                                          new BridgeAnswer(std::move(answer)));
}

}  // namespace qingchuan::gtk
