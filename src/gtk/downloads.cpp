#include "gtk/downloads.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "core/address.h"
#include "core/build_config.h"
#include "core/download_placement.h"
#include "core/download_request.h"
#include "gtk/app_folders.h"

namespace qingchuan::gtk {

namespace {

constexpr const char* kTransferKey = "qingchuan-transfer";

// One download from its start to its end; it lives as long as the download.
// The download belongs to the web context, which outlives the window and this
// seam with it, so the transfer holds everything the download's handlers use.
struct Transfer {
  std::optional<std::string> name;     // the page's own name, else WebKit's suggestion
  std::optional<BridgeAnswer> answer;  // when the page asked for this download
  std::string folder;                  // the Downloads folder
  std::string staging_folder;          // the host's private folder
  std::string staging;                 // where WebKit writes it
  std::optional<core::DownloadReport> failure;
};

Transfer& transfer_of(WebKitDownload* download) {
  auto* transfer = static_cast<Transfer*>(g_object_get_data(G_OBJECT(download), kTransferKey));
  if (!transfer) {
    transfer = new Transfer;
    g_object_set_data_full(G_OBJECT(download), kTransferKey, transfer,
                           [](gpointer p) { delete static_cast<Transfer*>(p); });
  }
  return *transfer;
}

std::string address_of(WebKitDownload* download) {
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  return core::address_for_log(uri ? uri : "(no address)");
}

core::DownloadReport failure(const std::string& folder, int error) {
  return {
      .ok = false, .folder = folder, .reason = std::string(core::failure_reason(error)), .error = g_strerror(error)};
}

// WebKit writes only here: a folder of the host's own that nobody else can
// put a link into. 0 or the errno.
int prepare_private_folder(const std::string& path) {
  if (g_mkdir_with_parents(path.c_str(), 0700) != 0) return errno;
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  if (info.st_uid != geteuid()) return EPERM;
  if ((info.st_mode & 07777) != 0700 && chmod(path.c_str(), 0700) != 0) return errno;
  return 0;
}

// A new empty file of this download's own in the private folder, or the errno.
std::variant<std::string, int> make_staging_file(const std::string& folder) {
  if (const int error = prepare_private_folder(folder)) return error;
  std::string path = folder + "/download-XXXXXX";
  const int fd = g_mkstemp_full(path.data(), O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  close(fd);
  return path;
}

core::DownloadReport place(const std::string& staging, const std::string& folder, const std::string& name) {
  const auto placement = core::place_file(staging, folder, name);
  if (const auto* placed = std::get_if<core::Placed>(&placement)) {
    g_message("saved %s/%s", folder.c_str(), placed->name.c_str());
    return {.ok = true, .name = placed->name, .folder = folder};
  }
  const auto& refused = std::get<core::NotPlaced>(placement);
  g_warning("saving a download to %s: %s", refused.path.c_str(), g_strerror(refused.error));
  return failure(folder, refused.error);
}

gboolean on_decide_destination(WebKitDownload* download, const char* suggested, gpointer) {
  Transfer& transfer = transfer_of(download);
  // A link's download attribute reaches us cut at its first NUL; a name the
  // page passed to download.save arrives whole.
  if (!transfer.name) transfer.name = suggested ? suggested : "";
  auto staging = make_staging_file(transfer.staging_folder);
  if (const int* error = std::get_if<int>(&staging)) {
    g_warning("preparing %s for a download: %s", transfer.staging_folder.c_str(), g_strerror(*error));
    transfer.failure = failure(transfer.folder, *error);
    webkit_download_cancel(download);
    return TRUE;
  }
  transfer.staging = std::get<std::string>(std::move(staging));
  // The file was made for this download alone; WebKit replaces it with its own.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, transfer.staging.c_str());
  g_message("downloading %s to %s", address_of(download).c_str(), transfer.staging.c_str());
  return TRUE;
}

void on_failed(WebKitDownload* download, GError* error, gpointer) {
  Transfer& transfer = transfer_of(download);
  if (transfer.failure) return;  // cancelled by us, with the reason already noted
  g_warning("downloading %s to %s: %s", address_of(download).c_str(), transfer.staging.c_str(), error->message);
  transfer.failure =
      core::DownloadReport{.ok = false, .folder = transfer.folder, .reason = "failed", .error = error->message};
}

// Emitted after success and after failure alike.
void on_finished(WebKitDownload* download, gpointer) {
  Transfer& transfer = transfer_of(download);
  const auto report =
      transfer.failure ? *transfer.failure : place(transfer.staging, transfer.folder, transfer.name.value_or(""));
  if (!transfer.staging.empty() && g_unlink(transfer.staging.c_str()) != 0 && errno != ENOENT) {
    g_warning("removing %s: %s", transfer.staging.c_str(), g_strerror(errno));
  }
  if (transfer.answer) {
    transfer.answer->resolve(core::report_json(report));
    transfer.answer.reset();
  }
}

}  // namespace

std::string Downloads::folder() {
  // GLib answers NULL for the download folder when user-dirs.dirs does not
  // name one, unlike the desktop folder, which falls back to ~/Desktop.
  if (const char* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return xdg;
  g_autofree char* fallback = g_build_filename(g_get_home_dir(), "Downloads", nullptr);
  return fallback;
}

Downloads::Downloads(WebKitWebContext* context)
    : folder_(folder()),
      staging_(cache_folder(build::kIdentifier) / "downloads"),
      started_(connect(context, "download-started", on_started, this)) {}

void Downloads::attach(Bridge& bridge, WebKitWebView* view) {
  view_ = view;
  bridge.add_method("download.save",
                    [this](const std::string& params, BridgeAnswer answer) { save(params, std::move(answer)); });
}

// Started by the host rather than by a link click: a page's downloads through
// links cancel one another when several start at once, as each is a navigation.
void Downloads::save(const std::string& params, BridgeAnswer answer) {
  auto request = core::parse_download_request(params);
  if (!request) return answer.reject("download.save needs {address, name} with a blob: address of the app's own");
  g_autoptr(WebKitDownload) download = webkit_web_view_download_uri(view_, request->address.c_str());
  Transfer& transfer = transfer_of(download);
  transfer.name = std::move(request->name);
  transfer.answer.emplace(std::move(answer));
}

void Downloads::on_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* self = static_cast<Downloads*>(data);
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  if (webkit_download_get_web_view(download) != self->view_ || !uri || !core::is_app_address(uri)) {
    g_message("refused download of %s", address_of(download).c_str());
    webkit_download_cancel(download);
    return;
  }
  Transfer& transfer = transfer_of(download);
  transfer.folder = self->folder_;
  transfer.staging_folder = self->staging_;
  // These handlers use the transfer alone: the download may end after this
  // seam is gone. They die with the download.
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
}

}  // namespace qingchuan::gtk
