// What the host does with the web view's storage database before the web view
// opens it. WebKit treats a database it cannot read as empty, and deletes an
// empty one when it closes, so a full disk, a read-only folder or a damaged
// file would cost the planner's records. The host therefore looks first, keeps
// the last good copies aside, and never lets WebKit at a database it cannot
// read or write.
#pragma once

#include <optional>
#include <string>

namespace qingchuan::core {

/// What a storage database turned out to hold.
enum class StoreState {
  kMissing,     // no file
  kEmpty,       // a readable database with no records
  kHealthy,     // a readable database with records
  kDamaged,     // not a database SQLite can read through, or failing its check
  kUnreadable,  // there, but this user may not read it
};

/// Why nothing written now would stick.
enum class WriteProblem { kNone, kFull, kReadOnly };

struct StorageFacts {
  StoreState live;
  WriteProblem write_problem;
  bool good_copy;  // a kept copy with records exists
};

struct StoragePlan {
  bool move_live_aside = false;  // keep the live file under another name first
  bool restore_copy = false;     // put the newest good copy where the live one was
  bool snapshot = false;         // let the web view work on a temporary copy instead
  bool keep_copy = false;        // keep the live database as the newest good copy
};

/// Decides, from what was found, what to do before the web view starts.
/// Nothing is ever deleted or overwritten: a file that is replaced is moved
/// aside first, and when nothing can be written the live file is not touched.
StoragePlan plan_storage(const StorageFacts& facts);

}  // namespace qingchuan::core
