#include "core/backup_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/backup_retention.h"
#include "core/durable_file.h"

namespace qingchuan::core {

namespace {

namespace fs = std::filesystem;

// A temporary file older than this was left by a write that was cut short
// (the app was killed); a write in progress keeps touching its own.
constexpr std::time_t kStalePartialSeconds = 60 * 60;

// A quota or a file size limit stops a write just as a full disk does.
bool disk_full(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

BackupError write_error(int error) {
  return {disk_full(error) ? std::string("disk full") : std::string("write failed: ") + std::strerror(error)};
}

// The bytes of a plain file of at most `max_bytes`; 0 or the errno. A link,
// a folder, a pipe or a device is refused without being followed or waited on.
int read_plain_file(const fs::path& path, std::size_t max_bytes, std::string& out) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file) return errno;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return EINVAL;
  if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) return EFBIG;
  out.clear();
  out.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    if (out.size() + static_cast<std::size_t>(got) > max_bytes) return EFBIG;  // it grew while being read
    out.append(buffer, static_cast<std::size_t>(got));
  }
}

bool same_time(const std::timespec& a, const std::timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Puts `from` at `to` only when nothing is there, in one step where the file
// system can; elsewhere the name is checked first (one instance of the app
// writes here, and the user does not race it within a millisecond).
int rename_without_replacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

struct BackupFolder::Found {
  std::string name;
  BackupStamp stamp;
  bool plain;  // a regular file, not a link, folder or anything else
  std::uintmax_t size;
  std::timespec modified;
  std::uintmax_t inode;
};

std::vector<BackupFolder::Found> BackupFolder::scan() const {
  std::vector<Found> found;
  DIR* folder = ::opendir(path_.c_str());
  if (!folder) return found;
  while (const dirent* entry = ::readdir(folder)) {
    const auto stamp = parse_backup_name(entry->d_name);
    if (!stamp) continue;
    struct stat info {};
    if (::fstatat(::dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    found.push_back({entry->d_name, *stamp, S_ISREG(info.st_mode), static_cast<std::uintmax_t>(info.st_size),
                     info.st_mtim, static_cast<std::uintmax_t>(info.st_ino)});
  }
  ::closedir(folder);
  std::ranges::sort(found, [](const Found& a, const Found& b) { return b.stamp < a.stamp; });
  return found;
}

std::optional<BackupCounts> BackupFolder::counts_of(const Found& found) {
  if (!found.plain) return std::nullopt;
  if (const auto cached = cache_.find(found.name); cached != cache_.end() && cached->second.size == found.size &&
                                                   same_time(cached->second.modified, found.modified) &&
                                                   cached->second.inode == found.inode) {
    return cached->second.counts;
  }
  std::string text;
  const auto counts =
      read_plain_file(path_ / found.name, kMaxBackupBytes, text) == 0 ? read_backup(text) : std::nullopt;
  cache_.insert_or_assign(found.name, Cached{found.size, found.modified, found.inode, counts});
  return counts;
}

std::optional<BackupError> BackupFolder::make_folder() const {
  std::error_code error;
  // Backups hold the family's records: the folder is the user's alone.
  if (fs::create_directories(path_, error)) fs::permissions(path_, fs::perms::owner_all, error);
  if (error) return write_error(error.value());
  return std::nullopt;
}

void BackupFolder::remove_stale_partials() const {
  DIR* folder = ::opendir(path_.c_str());
  if (!folder) return;
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(folder)) {
    if (!is_partial_backup_name(entry->d_name)) continue;
    struct stat info {};
    if (::fstatat(::dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
        now - info.st_mtime > kStalePartialSeconds) {
      ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
  }
  ::closedir(folder);
}

std::variant<std::string, BackupError> BackupFolder::write_new(std::string_view text, const BackupStamp& now,
                                                               const std::optional<BackupStamp>& newest) const {
  std::string partial = (path_ / kPartialBackupTemplate).string();
  Descriptor file(::mkostemp(partial.data(), O_CLOEXEC));
  if (!file) return write_error(errno);
  int error = write_all(file.get(), text.data(), text.size());
  if (error == 0 && ::fsync(file.get()) != 0) error = errno;
  if (const int closed = file.close(); error == 0) error = closed;
  if (error != 0) {
    ::unlink(partial.c_str());
    return write_error(error);
  }
  // A second backup within the same second comes after the newest of that second.
  BackupStamp stamp = now;
  stamp.sequence = 1;
  if (newest) {
    BackupStamp newest_second = *newest;
    newest_second.sequence = 1;
    if (newest_second == stamp) stamp.sequence = newest->sequence + 1;
  }
  for (; stamp.sequence <= kMaxBackupSequence; ++stamp.sequence) {
    const std::string name = backup_name(stamp);
    error = rename_without_replacing(partial, path_ / name);
    if (error == 0) {
      flush_folder(path_.string());
      return name;
    }
    if (error != EEXIST) break;
  }
  ::unlink(partial.c_str());
  return error == EEXIST ? BackupError{"write failed: too many backups within one second"} : write_error(error);
}

void BackupFolder::apply_retention(const BackupStamp& now) {
  std::vector<Found> readable;
  for (auto& found : scan()) {
    // An unreadable file is the user's to look at: it is neither counted nor removed.
    if (counts_of(found)) readable.push_back(std::move(found));
  }
  std::vector<BackupStamp> stamps;
  for (const auto& found : readable) stamps.push_back(found.stamp);
  const std::vector<bool> keep = backups_to_keep(stamps, now);
  bool removed = false;
  for (std::size_t i = 0; i < readable.size(); ++i) {
    if (keep[i]) continue;
    if (::unlink((path_ / readable[i].name).c_str()) == 0) removed = true;
    cache_.erase(readable[i].name);
  }
  if (removed) flush_folder(path_.string());
}

std::variant<BackupWritten, BackupError> BackupFolder::write(std::string_view text, const BackupStamp& now) {
  if (text.size() > kMaxBackupBytes) {
    return BackupError{"backup too large: " + std::to_string(text.size()) + " bytes, at most " +
                       std::to_string(kMaxBackupBytes)};
  }
  if (!read_backup(text)) return BackupError{"not a backup"};
  std::unique_lock lock(mutex_);
  if (closed_) return BackupError{"write failed: the app is closing"};
  if (auto error = make_folder()) return *error;
  const std::vector<Found> found = scan();
  const auto newest = std::ranges::find_if(found, [](const Found& f) { return f.plain; });
  if (newest != found.end() && newest->size == text.size()) {
    std::string bytes;
    if (read_plain_file(path_ / newest->name, kMaxBackupBytes, bytes) == 0 && bytes == text) {
      return BackupWritten{false, newest->name};
    }
  }
  remove_stale_partials();
  auto written = write_new(text, now, found.empty() ? std::nullopt : std::optional(found.front().stamp));
  if (auto* error = std::get_if<BackupError>(&written)) return std::move(*error);
  apply_retention(now);
  return BackupWritten{true, std::get<std::string>(std::move(written))};
}

std::vector<BackupEntry> BackupFolder::list() {
  std::unique_lock lock(mutex_);
  std::vector<BackupEntry> entries;
  if (closed_) return entries;
  std::map<std::string, Cached, std::less<>> seen;
  for (const auto& found : scan()) {
    entries.push_back({found.name, found.stamp, counts_of(found)});
    if (auto cached = cache_.extract(found.name)) seen.insert(std::move(cached));
  }
  cache_ = std::move(seen);  // forgets files that are gone
  return entries;
}

std::variant<std::string, BackupError> BackupFolder::read(std::string_view name) {
  if (!parse_backup_name(name)) return BackupError{"not a backup name"};
  std::unique_lock lock(mutex_);
  if (closed_) return BackupError{"unreadable backup: the app is closing"};
  std::string text;
  const int error = read_plain_file(path_ / std::string(name), kMaxBackupBytes, text);
  if (error == ENOENT) return BackupError{"no such backup"};
  if (error != 0 || !read_backup(text)) return BackupError{"unreadable backup"};
  return text;
}

void BackupFolder::close(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_, std::defer_lock);
  (void)lock.try_lock_for(wait);
  closed_ = true;
}

}  // namespace qingchuan::core
