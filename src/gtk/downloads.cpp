#include "gtk/downloads.h"

#include <glib/gstdio.h>

#include "core/address.h"

namespace qingchuan::gtk {

namespace {

constexpr const char* kNameKey = "qingchuan-download-name";

}  // namespace

std::string Downloads::folder() {
  // GLib answers NULL for the download folder when user-dirs.dirs does not
  // name one, unlike the desktop folder, which falls back to ~/Desktop.
  if (const char* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return xdg;
  char* fallback = g_build_filename(g_get_home_dir(), "Downloads", nullptr);
  std::string out(fallback);
  g_free(fallback);
  return out;
}

Downloads::Downloads(WebKitWebContext* context)
    : folder_(folder()),
      names_([this](const std::string& name) {
        char* path = g_build_filename(folder_.c_str(), name.c_str(), nullptr);
        const bool taken = g_file_test(path, G_FILE_TEST_EXISTS);
        g_free(path);
        return taken;
      }),
      started_(connect(context, "download-started", on_started, this)) {}

void Downloads::on_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* self = static_cast<Downloads*>(data);
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  if (webkit_download_get_web_view(download) != self->view_ || !uri || !core::is_app_address(uri)) {
    g_message("refused download of %s", uri ? uri : "(no address)");
    webkit_download_cancel(download);
    return;
  }
  // The handlers die with the download, which never outlives the context.
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), self);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), self);
}

gboolean Downloads::on_decide_destination(WebKitDownload* download, const char* suggested, gpointer data) {
  auto* self = static_cast<Downloads*>(data);
  if (g_mkdir_with_parents(self->folder_.c_str(), 0755) != 0) {
    g_warning("creating %s: %s", self->folder_.c_str(), g_strerror(errno));
    webkit_download_cancel(download);
    return TRUE;
  }
  const std::string name = self->names_.reserve(suggested ? suggested : "");
  g_object_set_data_full(G_OBJECT(download), kNameKey, g_strdup(name.c_str()), g_free);
  char* path = g_build_filename(self->folder_.c_str(), name.c_str(), nullptr);
  // WebKit refuses to write over a file that appeared after the name was
  // chosen; the download then fails instead of destroying the user's file.
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, path);
  g_message("downloading %s to %s", webkit_uri_request_get_uri(webkit_download_get_request(download)), path);
  g_free(path);
  return TRUE;
}

// Emitted after success and after failure alike; the name is free again.
void Downloads::on_finished(WebKitDownload* download, gpointer data) {
  auto* self = static_cast<Downloads*>(data);
  if (const auto* name = static_cast<const char*>(g_object_get_data(G_OBJECT(download), kNameKey))) {
    self->names_.release(name);
  }
}

}  // namespace qingchuan::gtk
