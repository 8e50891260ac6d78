/*
 * Decides which data folder the web view gets, and repairs the database in it where that is
 * possible. prepare_storage judges private copies of the live database and of the kept copies,
 * probes whether the folder takes writes, and lets plan_storage choose from these three facts.
 * Either the web view is sent to a temporary snapshot and the real folder is left as it is, or the
 * real folder is worked on in a fixed order: move aside, restore, keep a copy. The judged copies
 * also feed the snapshot and the newest kept copy, so the inspection folder has to outlive both.
 */
#include "core/storage_guard.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "core/durable_file.h"

namespace qingchuan::core {

namespace fs = std::filesystem;

namespace {

// Room the database needs to grow and keep its write-ahead log, beyond its size.
constexpr std::uintmax_t kMinFreeBytes = 1024 * 1024;
constexpr std::size_t kProbeBytes = 64 * 1024;

// A private folder that removes itself.
class ScratchFolder {
 public:
  ScratchFolder(const fs::path& parent, const char* prefix) {
    std::error_code error;
    fs::create_directories(parent, error);
    std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
    // mkdtemp fills in the name and creates the folder for its owner alone. On failure path_ stays
    // empty, which operator bool reports and the destructor takes as nothing to remove.
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    if (!keep_ && !path_.empty()) {
      std::error_code error;
      fs::remove_all(path_, error);
    }
  }
  const fs::path& path() const { return path_; }
  explicit operator bool() const { return !path_.empty(); }
  // From here on the destructor leaves the folder alone, and removing it is up to whoever received
  // the path.
  fs::path keep() {
    keep_ = true;
    return path_;
  }

 private:
  fs::path path_;
  bool keep_ = false;
};

bool exists_no_follow(const fs::path& path) {
  struct stat info {};
  // lstat looks at the name itself, so a link counts as present even when its target is gone.
  return lstat(path.c_str(), &info) == 0;
}

fs::path with_suffix(const fs::path& path, const std::string& suffix) { return fs::path(path.string() + suffix); }

// Copies a file's bytes and flushes them to the disk; false on any failure.
bool copy_file_flushed(const fs::path& from, const fs::path& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // O_EXCL refuses an existing target, so a caller that uses a name again has to unlink it first.
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    close(in);
    return false;
  }
  std::array<char, 64 * 1024> buffer{};
  bool ok = true;
  for (;;) {
    const ssize_t got = read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // Zero is the end of the file, the one way out of this loop that counts as success.
      ok = got == 0;
      break;
    }
    if (write_all(out, buffer.data(), static_cast<std::size_t>(got)) != 0) {
      ok = false;
      break;
    }
  }
  if (ok && fsync(out) != 0) ok = false;
  close(in);
  // close can still report a failed write, so its result counts as well.
  if (close(out) != 0) ok = false;
  if (!ok) unlink(to.c_str());
  return ok;
}

// Puts a copy of `from` at `to` whole or not at all.
bool place_copy(const fs::path& from, const fs::path& to) {
  const fs::path temporary = with_suffix(to, ".incoming");
  // An interrupted run may have left this name behind, and copy_file_flushed would refuse it.
  unlink(temporary.c_str());
  if (!copy_file_flushed(from, temporary)) return false;
  if (rename(temporary.c_str(), to.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  flush_folder(to.parent_path());
  return true;
}

bool same_bytes(const fs::path& a, const fs::path& b) {
  std::error_code error;
  // A file missing on either side counts as different. The equal sizes also matter to the
  // comparison below, which is given no end for b.
  if (!fs::exists(a, error) || !fs::exists(b, error) || fs::file_size(a, error) != fs::file_size(b, error))
    return false;
  std::ifstream fa(a, std::ios::binary);
  std::ifstream fb(b, std::ios::binary);
  return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(fb));
}

// Opens the copy at `folder/db` and judges it; closing checkpoints its log
// into it, so afterwards it is one self-contained file.
StoreState judge_copy(const fs::path& copy) {
  sqlite3* db = nullptr;
  // Folding the log in needs a connection that may write. SQLITE_OPEN_CREATE is left out, so a
  // missing file is an error and not a new empty database.
  if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and that handle has to be closed
    // too.
    sqlite3_close(db);
    return StoreState::kDamaged;
  }
  auto single_text = [db](const char* sql) -> std::optional<std::string> {
    sqlite3_stmt* statement = nullptr;
    std::optional<std::string> value;
    // Gives the first column of the first row: nothing when the statement fails or has no row, an
    // empty text for NULL.
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(statement, 0);
      value = text ? reinterpret_cast<const char*>(text) : "";
    }
    // sqlite3_close refuses to close a connection that still has an open statement, so each one is
    // finalized here on success and failure alike.
    sqlite3_finalize(statement);
    return value;
  };
  StoreState state = StoreState::kDamaged;
  if (single_text("PRAGMA quick_check") == "ok") {
    const auto tables = single_text("SELECT count(*) FROM sqlite_master");
    const auto rows = single_text("SELECT count(*) FROM ItemTable");
    // rows is nothing when ItemTable cannot be read. Such a database is empty only if its schema
    // has no entries at all; with other tables but no ItemTable it stays kDamaged.
    if (rows) state = *rows == "0" ? StoreState::kEmpty : StoreState::kHealthy;
    else if (tables == "0") state = StoreState::kEmpty;  // a database with nothing in it yet
  }
  sqlite3_close(db);
  return state;
}

// Copies the database and its log into `folder` and judges the copy there.
StoreState inspect_into(const fs::path& database, const fs::path& folder) {
  if (!exists_no_follow(database)) return StoreState::kMissing;
  // Only a refusal by permissions is told apart as kUnreadable; other errors count as damage.
  if (access(database.c_str(), R_OK) != 0) return errno == EACCES ? StoreState::kUnreadable : StoreState::kDamaged;
  std::error_code error;
  fs::create_directories(folder, error);
  const fs::path copy = folder / "db";
  if (!copy_file_flushed(database, copy)) return StoreState::kDamaged;
  const fs::path log = with_suffix(database, "-wal");
  // The log can hold committed records that are not in the main file yet. SQLite finds it only
  // under the copy's own name, here "db-wal". The -shm file is not needed, since SQLite rebuilds
  // it from the log.
  if (exists_no_follow(log)) copy_file_flushed(log, with_suffix(copy, "-wal"));
  return judge_copy(copy);
}

std::string local_time(std::time_t when, const char* format) {
  std::tm parts{};
  localtime_r(&when, &parts);
  // The two formats in use give 16 and 15 characters, so the result and its terminator fit.
  std::array<char, 32> text{};
  std::strftime(text.data(), text.size(), format, &parts);
  return text.data();
}

std::string modified_at(const fs::path& path) {
  struct stat info {};
  // The fallback is a word meaning "earlier", so the notice built around it still reads as a
  // sentence.
  if (stat(path.c_str(), &info) != 0) return "之前";
  return local_time(info.st_mtime, "%Y-%m-%d %H:%M");
}

fs::path copy_path(const StoragePaths& paths, int generation) {
  return paths.copies() / ("localstorage-" + std::to_string(generation) + ".sqlite");
}

// Moves the live database and its side files aside under one suffix;
// returns the new name of the database, or nothing when it could not.
std::optional<fs::path> move_aside(const fs::path& database, std::chrono::system_clock::time_point now) {
  const std::string suffix = ".damaged-" + local_time(std::chrono::system_clock::to_time_t(now), "%Y%m%d-%H%M%S");
  const fs::path aside = with_suffix(database, suffix);
  // A database that is already missing is no failure; its side files are still moved.
  if (exists_no_follow(database) && rename(database.c_str(), aside.c_str()) != 0) return std::nullopt;
  for (const char* side : {"-wal", "-shm"}) {
    const fs::path from = with_suffix(database, side);
    // The log keeps the name that matches the moved database, and it must not stay behind, where
    // SQLite would take it for the log of a database restored under the old name.
    if (exists_no_follow(from)) rename(from.c_str(), with_suffix(aside, side).c_str());
  }
  flush_folder(database.parent_path());
  return aside;
}

// The inspected live database becomes copy 1; older copies move down one.
bool keep_as_newest_copy(const StoragePaths& paths, const fs::path& inspected) {
  std::error_code error;
  fs::create_directories(paths.copies(), error);
  // Unchanged records are not stored twice, or repeated starts would push the older, different
  // copies out.
  if (same_bytes(inspected, copy_path(paths, 1))) return true;
  const fs::path incoming = paths.copies() / "incoming.sqlite";
  unlink(incoming.c_str());
  // The new copy is complete before the older ones shift, so a failure here leaves them as they
  // were.
  if (!copy_file_flushed(inspected, incoming)) return false;
  // The highest number moves first. With three kept copies, 2 replaces 3 and then 1 becomes 2; the
  // other way round, 1 would overwrite 2 before it had moved.
  for (int generation = kKeptCopies - 1; generation >= 1; --generation) {
    const fs::path from = copy_path(paths, generation);
    if (exists_no_follow(from)) rename(from.c_str(), copy_path(paths, generation + 1).c_str());
  }
  const bool ok = rename(incoming.c_str(), copy_path(paths, 1).c_str()) == 0;
  flush_folder(paths.copies());
  return ok;
}

const char* state_name(StoreState state) {
  switch (state) {
    case StoreState::kMissing: return "missing";
    case StoreState::kEmpty: return "empty";
    case StoreState::kHealthy: return "healthy";
    case StoreState::kDamaged: return "damaged";
    case StoreState::kUnreadable: return "unreadable";
  }
  return "?";
}

constexpr const char* kKeptNote = "你的记录都还在，可以照常查看；但这次打开后做的修改不会保存。";

}  // namespace

StoreState inspect_database(const fs::path& database, const fs::path& scratch) {
  ScratchFolder folder(scratch, "qingchuan-inspect-");
  // Without a private folder the content cannot be judged, so a database that exists is reported
  // as damaged.
  if (!folder) return exists_no_follow(database) ? StoreState::kDamaged : StoreState::kMissing;
  return inspect_into(database, folder.path());
}

WriteProblem probe_writes(const fs::path& folder, std::uintmax_t database_bytes) {
  auto problem_of = [](int error) {
    // A full disk, a used-up quota and a file size limit all mean lack of room; everything else,
    // such as a missing permission, is treated as read-only.
    return error == ENOSPC || error == EDQUOT || error == EFBIG ? WriteProblem::kFull : WriteProblem::kReadOnly;
  };
  std::error_code made;
  fs::create_directories(folder, made);
  if (made) return problem_of(made.value());
  if (access(folder.c_str(), W_OK) != 0) return WriteProblem::kReadOnly;
  struct statvfs space {};
  // A database of 10 MiB asks for 1 + 2 * 10 = 21 MiB. If statvfs fails, the check is passed over
  // and the probe below decides.
  if (statvfs(folder.c_str(), &space) == 0 &&
      static_cast<std::uintmax_t>(space.f_bavail) * space.f_frsize < kMinFreeBytes + 2 * database_bytes) {
    return WriteProblem::kFull;
  }
  // Permissions and free space do not tell everything, a quota for instance, so real bytes are
  // written as well.
  std::string probe = (folder / ".write-probe-XXXXXX").string();
  const int fd = mkstemp(probe.data());
  if (fd < 0) return problem_of(errno);
  const std::vector<char> bytes(kProbeBytes, '\0');
  int error = 0;
  if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) error = errno ? errno : ENOSPC;
  // Some file systems assign space only when flushing, so a lack of it may first show here.
  if (!error && fsync(fd) != 0) error = errno;
  close(fd);
  unlink(probe.c_str());
  if (error) return problem_of(error);
  // The folder may be writable while the database file itself is not.
  const fs::path database = folder / kLocalStorageFile;
  if (exists_no_follow(database) && access(database.c_str(), W_OK) != 0) return WriteProblem::kReadOnly;
  return WriteProblem::kNone;
}

StorageOutcome prepare_storage(const StoragePaths& paths, std::chrono::system_clock::time_point now) {
  StorageOutcome outcome;
  outcome.web_data = paths.profile;
  ScratchFolder inspection(paths.scratch, "qingchuan-inspect-");
  const fs::path database = paths.database();

  // The live file is judged through a copy because opening it here would write its log into it.
  const StoreState live = inspection ? inspect_into(database, inspection.path() / "live") : StoreState::kDamaged;
  std::error_code error;
  const std::uintmax_t bytes = live == StoreState::kMissing ? 0 : fs::file_size(database, error);
  // A size that could not be read counts as 0, which leaves only the fixed minimum to ask for.
  const WriteProblem problem = probe_writes(database.parent_path(), error ? 0 : bytes);

  std::optional<int> good;
  // Copy 1 is the newest, so the search stops at the most recent healthy one. An empty copy does
  // not count as good.
  for (int generation = 1; generation <= kKeptCopies && !good; ++generation) {
    const fs::path into = inspection.path() / ("copy-" + std::to_string(generation));
    if (inspection && inspect_into(copy_path(paths, generation), into) == StoreState::kHealthy) good = generation;
  }
  const StoragePlan plan = plan_storage({live, problem, good.has_value()});
  outcome.log = std::string("storage: the database is ") + state_name(live) +
                (problem == WriteProblem::kFull       ? ", the disk is full"
                 : problem == WriteProblem::kReadOnly ? ", it cannot be written"
                                                      : "") +
                (good ? ", good copy " + std::to_string(*good) : ", no good copy");

  if (plan.snapshot) {
    // The best there is, from the private copies made above.
    std::optional<fs::path> source;
    // A healthy live database goes before any copy because it has the latest records. With
    // neither, the snapshot starts without a database.
    if (live == StoreState::kHealthy) source = inspection.path() / "live" / "db";
    else if (good) source = inspection.path() / ("copy-" + std::to_string(*good)) / "db";
    ScratchFolder snapshot(paths.scratch, "qingchuan-snapshot-");
    fs::create_directories(snapshot.path() / "localstorage", error);
    if (source) copy_file_flushed(*source, snapshot.path() / "localstorage" / kLocalStorageFile);
    // Without keep the folder would vanish at the end of this block; remove_snapshot can delete it
    // later.
    outcome.web_data = snapshot.keep();
    outcome.persistent = false;
    outcome.notice = (problem == WriteProblem::kFull ? std::string("磁盘空间已满，晴川历现在无法保存数据。")
                                                     : "晴川历的数据文件夹不能写入（" +
                                                           database.parent_path().string() + "），现在无法保存数据。") +
                     kKeptNote + (problem == WriteProblem::kFull ? "请释放磁盘空间后重新打开晴川历。" : "");
    // This is added only when the records shown come from a kept copy, so that the user knows how
    // old they are.
    if (live != StoreState::kHealthy && good) {
      outcome.notice +=
          "（本机的数据文件无法读取，现在显示的是 " + modified_at(copy_path(paths, *good)) + " 保存的副本。）";
    }
    outcome.log += "; the web view works on a temporary copy in " + outcome.web_data.string();
    // Leaving here skips moving, restoring and copying, all of which write to the real folder.
    return outcome;
  }

  std::optional<fs::path> aside;
  if (plan.move_live_aside) {
    aside = move_aside(database, now);
    if (!aside) {
      // Not even a rename sticks: leave the file alone and keep WebKit off it.
      outcome.log += "; moving the database aside failed: " + std::string(std::strerror(errno));
      // The web view gets an empty kept folder in place of the profile.
      ScratchFolder snapshot(paths.scratch, "qingchuan-snapshot-");
      outcome.web_data = snapshot.keep();
      outcome.persistent = false;
      outcome.notice = std::string("晴川历的数据文件无法使用，现在无法保存数据。") + kKeptNote;
      return outcome;
    }
    outcome.log += "; moved aside to " + aside->string();
  }
  if (plan.restore_copy) {
    // This relies on the plan asking for a restore only when a good copy was reported to it.
    const fs::path copy = copy_path(paths, *good);
    // The kept copy is copied and not moved, so it remains available after the restore.
    if (place_copy(copy, database)) {
      outcome.log += "; restored " + copy.string();
      outcome.notice = aside && live != StoreState::kEmpty
                           ? "本机的数据文件已损坏，已另存为「" + aside->filename().string() + "」，并从 " +
                                 modified_at(copy) + " 保存的副本恢复了记录。"
                           : "本机的数据文件不见了或是空的，已从 " + modified_at(copy) + " 保存的副本恢复了记录。";
    } else {
      outcome.log += "; restoring " + copy.string() + " failed: " + std::strerror(errno);
    }
  } else if (aside) {
    outcome.notice =
        "本机的数据文件已损坏，已另存为「" + aside->filename().string() + "」。没有可以恢复的副本，晴川历将从头开始。";
  }
  // The source is the judged copy, which already has the log folded in. A failure is only logged,
  // as the live database is not affected by it.
  if (plan.keep_copy && !keep_as_newest_copy(paths, inspection.path() / "live" / "db")) {
    outcome.log += "; keeping a copy failed";
  }
  return outcome;
}

void remove_snapshot(const StorageOutcome& outcome, const StoragePaths& paths) {
  // Only a direct child of the scratch folder is deleted, and never the profile. The paths are
  // compared as written, without asking the disk.
  if (outcome.web_data == paths.profile || outcome.web_data.parent_path() != paths.scratch) return;
  std::error_code error;
  fs::remove_all(outcome.web_data, error);
}

}  // namespace qingchuan::core
