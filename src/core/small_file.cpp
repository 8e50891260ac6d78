/*
 * Writes and reads whole files through POSIX descriptors and turns errno into a readable reason. A
 * write fills, flushes and closes a temporary file before renaming it over the target, so the path
 * shows either the old content or the new. A read judges the opened descriptor and not the name,
 * so the file that was checked is the file that is read.
 */
#include "core/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/durable_file.h"

namespace qingchuan::core {

namespace fs = std::filesystem;

namespace {

std::string reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

std::optional<std::string> write_file_atomically(const fs::path& path, std::string_view bytes) {
  std::error_code ignored;
  fs::create_directories(path.parent_path(), ignored);
  // A sibling name keeps the rename within one folder and so normally on one file system, which
  // rename needs.
  std::string temporary = path.string() + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return reason("creating a temporary file");
  std::optional<std::string> failure;
  if (const int error = write_all(fd, bytes.data(), bytes.size())) {
    // write_all returns its error as a value, while reason reads errno.
    errno = error;
    failure = reason("writing");
  } else if (fsync(fd) != 0) {
    failure = reason("flushing");
  }
  if (close(fd) != 0 && !failure) failure = reason("closing");
  if (!failure && rename(temporary.c_str(), path.c_str()) != 0) failure = reason("renaming");
  if (failure) {
    unlink(temporary.c_str());
    return failure;
  }
  // The rename itself survives a power cut only once the folder is flushed.
  flush_folder(path.parent_path().string());
  return std::nullopt;
}

ReadResult read_small_file(const fs::path& path, std::size_t max_bytes) {
  // Non-blocking, so that a pipe put in the file's place cannot hang the read.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  // A missing file is told apart from a refusal by the empty problem; a symbolic link fails here
  // because of O_NOFOLLOW.
  if (fd < 0) return {std::nullopt, errno == ENOENT ? "" : reason("opening")};
  struct stat info {};
  ReadResult result;
  if (fstat(fd, &info) != 0) result.problem = reason("reading its type");
  else if (!S_ISREG(info.st_mode)) result.problem = "not a regular file";
  else if (static_cast<std::size_t>(info.st_size) > max_bytes)
    result.problem = "larger than " + std::to_string(max_bytes) + " bytes";
  if (!result.problem.empty()) {
    close(fd);
    return result;
  }
  std::string bytes;
  char buffer[16 * 1024];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result.problem = reason("reading");
      break;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
    // The file can grow after fstat, so the limit is checked again with each block.
    if (bytes.size() > max_bytes) {
      result.problem = "larger than " + std::to_string(max_bytes) + " bytes";
      break;
    }
  }
  close(fd);
  if (result.problem.empty()) result.bytes = std::move(bytes);
  return result;
}

}  // namespace qingchuan::core
