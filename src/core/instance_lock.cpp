/*
 * Puts an exclusive flock on a file in the profile folder and keeps its descriptor open until the
 * destructor closes it.
 */
#include "core/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace qingchuan::core {

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) close(fd_);
}

InstanceLock::Result InstanceLock::acquire(const std::filesystem::path& profile) {
  std::error_code ignored;
  std::filesystem::create_directories(profile, ignored);
  const auto path = profile / "instance.lock";
  // Close-on-exec, so that the web view's helper processes never hold it.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  // A file that refuses writing can still be locked, because flock works on a read-only descriptor
  // too.
  if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Result::kUnavailable;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Read before close(), which may overwrite errno.
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return held ? Result::kHeldElsewhere : Result::kUnavailable;
  }
  fd_ = fd;
  return Result::kAcquired;
}

}  // namespace qingchuan::core
