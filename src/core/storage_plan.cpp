#include "core/storage_plan.h"

namespace qingchuan::core {

StoragePlan plan_storage(const StorageFacts& facts) {
  StoragePlan plan;
  const bool writable = facts.write_problem == WriteProblem::kNone;
  // Whether the live file holds nothing the planner could use.
  const bool lost = facts.live != StoreState::kHealthy;
  // A damaged or unreadable file is moved aside even with no copy to restore,
  // so that WebKit does not replace it with an empty database.
  const bool bad = facts.live == StoreState::kDamaged || facts.live == StoreState::kUnreadable;
  const bool restore = lost && facts.good_copy;

  if (!writable) {
    // The web view gets a temporary copy of the best there is; the live file
    // stays exactly as it is until the disk can be written again.
    plan.snapshot = true;
    return plan;
  }
  plan.move_live_aside = (bad || (restore && facts.live == StoreState::kEmpty));
  plan.restore_copy = restore;
  plan.keep_copy = facts.live == StoreState::kHealthy;
  return plan;
}

}  // namespace qingchuan::core
