// Writing files that survive a power cut: data flushed before a name points
// at it, and the folder flushed after a name was added or removed; and the
// descriptors that do it. POSIX calls only; no GUI library.
#pragma once

#include <cstddef>
#include <string>

namespace qingchuan::core {

/// Owns one file descriptor.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor();
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  /// 0 or the errno of close(), which is where some file systems report a failed write.
  int close();

 private:
  int fd_;
};

/// Writes all of `size` bytes to `fd`, retrying short writes; 0 or the errno.
int write_all(int fd, const char* data, std::size_t size);

/// Makes a folder's new or removed entries (a rename, a link, an unlink in it)
/// survive a power cut. Some file systems cannot flush a folder; the entries
/// are made all the same, so that is not reported.
void flush_folder(const std::string& folder);

}  // namespace qingchuan::core
