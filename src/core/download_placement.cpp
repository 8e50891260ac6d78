#include "core/download_placement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <utility>

#include "core/download_names.h"
#include "core/durable_file.h"

namespace qingchuan::core {

namespace {

// A folder holding every name up to " (999)" is left alone rather than searched on.
constexpr unsigned kMaxNumber = 999;

int flush_file(const std::string& path) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!file || ::fsync(file.get()) != 0) return errno;
  return 0;
}

// The folder itself may be a link to a folder elsewhere: that is how users
// move their Downloads, so it is followed. Only the file's own name never is.
int ensure_folder(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
  if (errno != ENOENT) return errno;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return error.value();
}

int copy_data(int from, int to) {
  std::array<char, 64 * 1024> buffer{};
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return ::fsync(to) == 0 ? 0 : errno;
    if (const int error = write_all(to, buffer.data(), static_cast<std::size_t>(got))) return error;
  }
}

// Hard links are refused across file systems and by some file systems
// altogether; a copy does the same job there.
bool link_unsupported(int error) {
  return error == EXDEV || error == EPERM || error == EOPNOTSUPP || error == EMLINK || error == ENOSYS;
}

}  // namespace

int copy_to_new_file(const std::string& source, const std::string& target) {
  Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!in) return errno;
  // O_EXCL with O_CREAT fails on any existing name, a dangling link included;
  // O_NOFOLLOW says the same for readers who do not know that.
  Descriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!out) return errno;
  int error = copy_data(in.get(), out.get());
  if (const int closed = out.close(); error == 0) error = closed;
  if (error != 0) ::unlink(target.c_str());
  return error;
}

Placement place_file(const std::string& source, const std::string& folder, std::string_view suggested) {
  if (const int error = ensure_folder(folder)) return NotPlaced{error, folder};
  if (const int error = flush_file(source)) return NotPlaced{error, source};
  const std::string clean = sanitize_download_name(suggested);
  for (unsigned n = 0; n <= kMaxNumber; ++n) {
    std::string name = numbered_name(clean, n);
    const std::string target = folder + "/" + name;
    // link() creates the new name exclusively and does not follow a link
    // that is already there: the name is taken, whatever it points to.
    int error = ::link(source.c_str(), target.c_str()) == 0 ? 0 : errno;
    if (link_unsupported(error)) error = copy_to_new_file(source, target);
    if (error == 0) {
      // The new name has to survive a power cut as well as the data.
      flush_folder(folder);
      return Placed{std::move(name)};
    }
    if (error != EEXIST) return NotPlaced{error, target};
  }
  return NotPlaced{EEXIST, folder};
}

std::string_view failure_reason(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return "no-permission";
    case ENOSPC:
    case EDQUOT: return "no-space";
    case ENOTDIR: return "not-a-folder";
    default: return "failed";
  }
}

}  // namespace qingchuan::core
