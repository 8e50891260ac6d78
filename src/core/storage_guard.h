// The web view's storage database, looked after before the web view opens it
// (the rules are in storage_plan.h): its state found from a private copy, the
// last good copies kept aside, a damaged file moved aside and a copy restored,
// and a temporary snapshot handed to the web view when nothing can be written.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "core/storage_plan.h"

namespace qingchuan::core {

/// WebKit names the database after the page's origin, qingchuan://app.
inline constexpr const char* kLocalStorageFile = "qingchuan_app_0.localstorage";

struct StoragePaths {
  std::filesystem::path profile;  // the web view's data folder
  std::filesystem::path scratch;  // a private folder for temporary files (XDG_RUNTIME_DIR)

  std::filesystem::path database() const { return profile / "localstorage" / kLocalStorageFile; }
  std::filesystem::path copies() const { return profile / "last-good"; }
};

struct StorageOutcome {
  std::filesystem::path web_data;  // where the web view keeps its data: the profile, or a snapshot
  bool persistent = true;          // whether what the page writes will still be there next time
  std::string notice;              // what the user should be told at start, in Chinese; empty if nothing
  std::string log;                 // what happened, for the log
};

/// How many good copies are kept, newest first.
inline constexpr int kKeptCopies = 3;

/// The state of a database file, found by opening a private copy of it (and
/// of its write-ahead log), so the file itself is never touched.
StoreState inspect_database(const std::filesystem::path& database, const std::filesystem::path& scratch);

/// Whether a file written into `folder` now would stick: a probe file is
/// written, flushed and removed, and the free space must leave room for the
/// database to grow. Creates the folder when it is missing.
WriteProblem probe_writes(const std::filesystem::path& folder, std::uintmax_t database_bytes);

/// Looks after the storage as described above. `now` names what is moved aside.
StorageOutcome prepare_storage(const StoragePaths& paths, std::chrono::system_clock::time_point now);

/// Removes a snapshot folder made by prepare_storage (nothing else).
void remove_snapshot(const StorageOutcome& outcome, const StoragePaths& paths);

}  // namespace qingchuan::core
