// The folder of automatic backups on disk. A backup is written to a temporary
// file, flushed, and only then renamed to its name, never over anything, so a
// name always holds a whole backup; a failed write leaves every older backup
// as it was. Only files named by the host's rule (backup_names.h) are read,
// listed or removed; links are never followed. POSIX calls only; every
// operation may run on a worker thread, one at a time.
#pragma once

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/backup_content.h"
#include "core/backup_names.h"

namespace qingchuan::core {

struct BackupEntry {
  std::string name;
  BackupStamp stamp;
  std::optional<BackupCounts> counts;  // nothing when unreadable: damaged, not a backup, not a plain file
};

struct BackupWritten {
  bool written;      // false: the text is byte for byte the newest backup
  std::string name;  // the new backup, or that newest one
};

struct BackupError {
  std::string message;  // for the page: "disk full", "backup too large: …", …
};

class BackupFolder {
 public:
  explicit BackupFolder(std::filesystem::path path) : path_(std::move(path)) {}
  BackupFolder(const BackupFolder&) = delete;
  BackupFolder& operator=(const BackupFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  /// Writes `text` as a new backup named for `now` (the folder is made when
  /// missing), unless it is not a backup (read_backup) or is byte for byte
  /// the newest one, then removes what the retention rule lets go among the
  /// readable backups. Errors: "backup too large: N bytes, at most M",
  /// "not a backup", "disk full", "write failed: …".
  std::variant<BackupWritten, BackupError> write(std::string_view text, const BackupStamp& now);

  /// Every file named by the rule, newest first, with what it holds.
  std::vector<BackupEntry> list();

  /// The text of the readable backup `name`. Errors: "not a backup name",
  /// "no such backup", "unreadable backup".
  std::variant<std::string, BackupError> read(std::string_view name);

  /// Makes the folder (the user's alone) when it is missing.
  std::optional<BackupError> make_folder() const;

  /// Waits up to `wait` for an operation in progress to end; any later one
  /// is refused, so that the app can end without cutting a write short.
  void close(std::chrono::milliseconds wait);

 private:
  struct Found;
  struct Cached {
    std::uintmax_t size;
    std::timespec modified;
    std::uintmax_t inode;
    std::optional<BackupCounts> counts;
  };

  std::vector<Found> scan() const;
  std::optional<BackupCounts> counts_of(const Found& found);
  std::variant<std::string, BackupError> write_new(std::string_view text, const BackupStamp& now,
                                                   const std::optional<BackupStamp>& newest) const;
  void remove_stale_partials() const;
  void apply_retention(const BackupStamp& now);

  std::filesystem::path path_;
  std::timed_mutex mutex_;
  std::atomic<bool> closed_ = false;
  // What each file holds, while its size, time and inode stay the same:
  // reading every backup again after each write would cost seconds with
  // years of data.
  std::map<std::string, Cached, std::less<>> cache_;
};

}  // namespace qingchuan::core
