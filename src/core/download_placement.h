// Moving a finished download into the user's folder without ever replacing or
// following what is there: the file is created under a name that is free at
// that very moment (a dangling link counts as taken), else under the next
// numbered one. POSIX calls only; no GUI library.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace qingchuan::core {

struct Placed {
  std::string name;  // the file's name in the folder
};

struct NotPlaced {
  int error;         // errno
  std::string path;  // the folder or file it concerned
};

using Placement = std::variant<Placed, NotPlaced>;

/// Gives the finished file `source` a place in `folder` (created when missing)
/// under the cleaned `suggested` name or its first free numbered variant, with
/// its data flushed to disk. A hard link when both are on one file system,
/// else an exclusive copy that is removed again when it cannot be completed.
/// `source` itself stays; the caller removes it.
Placement place_file(const std::string& source, const std::string& folder, std::string_view suggested);

/// Copies `source` into a new file `target`, created exclusively and never
/// through a link; 0 or the errno. A partly written target is removed.
int copy_to_new_file(const std::string& source, const std::string& target);

/// What the page is told about an errno: "no-permission", "no-space",
/// "not-a-folder" or, for anything else, "failed".
std::string_view failure_reason(int error);

}  // namespace qingchuan::core
