/*
 * Holds the descriptor owner and the write and flush steps that durable file writing is built
 * from.
 */
#include "core/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace qingchuan::core {

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

// The descriptor is given up before the result is known, so the destructor cannot close the same
// number again after a failure.
int Descriptor::close() { return ::close(std::exchange(fd_, -1)) == 0 ? 0 : errno; }

int write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    // A write that puts nothing down without an error means the disk is full.
    if (written <= 0) return written < 0 && errno != 0 ? errno : ENOSPC;
    // If 4 of 10 bytes were taken, the next round writes the remaining 6.
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

void flush_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace qingchuan::core
