// One running 晴川历 per profile. A session bus lets a second start hand over
// to the first, but without one (or with another bus) both would run on the
// same storage and overwrite each other's records; a lock file in the profile
// folder settles it.
#pragma once

#include <filesystem>

namespace qingchuan::core {

class InstanceLock {
 public:
  enum class Result {
    kAcquired,       // this process is the one
    kHeldElsewhere,  // another process holds the profile
    kUnavailable,    // no lock file could be opened (a read-only folder, say)
  };

  InstanceLock() = default;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  /// Takes the lock of `profile` (creating the folder and the lock file when
  /// it can) for as long as this object lives. The lock is the kernel's, so a
  /// process that dies, however it dies, leaves the profile free.
  Result acquire(const std::filesystem::path& profile);

 private:
  int fd_ = -1;
};

}  // namespace qingchuan::core
