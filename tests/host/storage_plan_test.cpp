/*
 * Checks the decision step of storage preparation on its own, with no files or databases involved.
 * Each row feeds plan_storage a store state, a write problem and whether a copy exists, then
 * compares the four actions it returns. A write problem outranks the store state: a damaged
 * database on a read-only disk yields a snapshot alone, while the same damage on a writable disk
 * is moved aside and restored.
 */
#include <gtest/gtest.h>

#include "core/storage_plan.h"

namespace {

using namespace qingchuan::core;

TEST(StoragePlan, KeepsRestoresOrProtects) {
  const struct {
    const char* name;
    StorageFacts facts;
    // In these rows snapshot excludes the other three actions, and keep is set only for a healthy,
    // writable store. An empty store is moved aside only when a copy can take its place.
    bool aside, restore, snapshot, keep;
  } cases[] = {
      // clang-format off
      {"healthy, writable: used and kept as a copy", {StoreState::kHealthy, WriteProblem::kNone, true}, false, false, false, true},
      {"healthy, no copy yet", {StoreState::kHealthy, WriteProblem::kNone, false}, false, false, false, true},
      {"first start: nothing to restore", {StoreState::kMissing, WriteProblem::kNone, false}, false, false, false, false},
      {"missing with a copy: restored", {StoreState::kMissing, WriteProblem::kNone, true}, false, true, false, false},
      {"empty with a copy: moved aside, restored", {StoreState::kEmpty, WriteProblem::kNone, true}, true, true, false, false},
      {"empty without a copy: used as it is", {StoreState::kEmpty, WriteProblem::kNone, false}, false, false, false, false},
      {"damaged with a copy: moved aside, restored", {StoreState::kDamaged, WriteProblem::kNone, true}, true, true, false, false},
      {"damaged without a copy: moved aside", {StoreState::kDamaged, WriteProblem::kNone, false}, true, false, false, false},
      {"unreadable with a copy: moved aside, restored", {StoreState::kUnreadable, WriteProblem::kNone, true}, true, true, false, false},
      {"full disk: snapshot, live untouched", {StoreState::kHealthy, WriteProblem::kFull, true}, false, false, true, false},
      {"read-only: snapshot, live untouched", {StoreState::kHealthy, WriteProblem::kReadOnly, false}, false, false, true, false},
      {"read-only and damaged: nothing moved", {StoreState::kDamaged, WriteProblem::kReadOnly, true}, false, false, true, false},
      {"full and missing: snapshot", {StoreState::kMissing, WriteProblem::kFull, true}, false, false, true, false},
      // clang-format on
  };
  for (const auto& c : cases) {
    const auto plan = plan_storage(c.facts);
    // EXPECT lets one run report every wrong flag, with the row's name.
    EXPECT_EQ(plan.move_live_aside, c.aside) << c.name;
    EXPECT_EQ(plan.restore_copy, c.restore) << c.name;
    EXPECT_EQ(plan.snapshot, c.snapshot) << c.name;
    EXPECT_EQ(plan.keep_copy, c.keep) << c.name;
  }
}

}  // namespace
