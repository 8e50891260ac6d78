/*
 * Checks that a profile folder has one InstanceLock holder at a time and that the hold ends with
 * the object or its process. Each test works below its own temporary folder and removes that
 * folder as its last step.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/instance_lock.h"

namespace {

namespace fs = std::filesystem;
using qingchuan::core::InstanceLock;

fs::path temporary_profile() {
  // mkdtemp writes the chosen name over the X characters, so it needs a writable string. The
  // profile subfolder returned does not exist yet, so acquire starts without it.
  std::string pattern = (fs::temp_directory_path() / "qingchuan-lock-test-XXXXXX").string();
  return fs::path(mkdtemp(pattern.data())) / "com.qingchuan.app";
}

// The lock is per open file, so a second holder in the same process stands
// for a second instance.
TEST(InstanceLock, OneHolderAtATimeAndFreeAgainWhenReleased) {
  const fs::path profile = temporary_profile();
  {
    InstanceLock first;
    ASSERT_EQ(first.acquire(profile), InstanceLock::Result::kAcquired);
    InstanceLock second;
    EXPECT_EQ(second.acquire(profile), InstanceLock::Result::kHeldElsewhere);
  }
  InstanceLock later;
  EXPECT_EQ(later.acquire(profile), InstanceLock::Result::kAcquired);
  fs::remove_all(profile.parent_path());
}

TEST(InstanceLock, AProcessThatDiesLeavesTheProfileFree) {
  const fs::path profile = temporary_profile();
  const pid_t child = fork();
  if (child == 0) {
    InstanceLock held;
    _exit(held.acquire(profile) == InstanceLock::Result::kAcquired ? 0 : 1);  // no destructor runs
  }
  int status = 0;
  // Waiting until the child has ended keeps its lock from being found still held below.
  waitpid(child, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  InstanceLock after;
  EXPECT_EQ(after.acquire(profile), InstanceLock::Result::kAcquired);
  fs::remove_all(profile.parent_path());
}

TEST(InstanceLock, NoLockFileCanBeMade) {
  const fs::path profile = temporary_profile();
  // Creates just the parent, leaving the profile path free for the file.
  fs::create_directories(profile.parent_path());
  // A plain file stands where the profile folder should be.
  {
    std::FILE* f = std::fopen(profile.c_str(), "w");
    std::fclose(f);
  }
  InstanceLock lock;
  EXPECT_EQ(lock.acquire(profile), InstanceLock::Result::kUnavailable);
  fs::remove_all(profile.parent_path());
}

}  // namespace
