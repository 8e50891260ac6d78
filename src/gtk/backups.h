// Automatic backups: the page's backup.write, backup.list and backup.read
// calls (validated and answered in core/backup_bridge.h), run on a worker
// thread so that writing and flushing a large backup never stalls the window,
// and backup.openFolder, which shows the folder in the file manager.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/backup_folder.h"
#include "gtk/bridge.h"

namespace qingchuan::gtk {

class Backups {
 public:
  /// Backups live in `backups` in the app's data folder (XDG data folder / identifier).
  Backups();
  Backups(const Backups&) = delete;
  Backups& operator=(const Backups&) = delete;
  /// Lets a write in progress end, for a few seconds at most, so that closing
  /// the app right after a backup was handed over keeps it.
  ~Backups();

  /// Offers the page the backup methods. `widget` names the display on which
  /// the file manager opens.
  void attach(Bridge& bridge, GtkWidget* widget);

 private:
  void open_folder(BridgeAnswer answer);

  std::shared_ptr<core::BackupFolder> folder_;
  GtkWidget* widget_ = nullptr;
};

}  // namespace qingchuan::gtk
