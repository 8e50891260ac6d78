/*
 * Finds the running executable through /proc, looks for the companion program relative to it, and
 * executes that program in place of the current process.
 */
#include "core/programs.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace qingchuan::core {

namespace fs = std::filesystem;

fs::path running_program() {
  std::error_code error;
  // On failure the error overload yields an empty path instead of throwing.
  std::string path = fs::read_symlink("/proc/self/exe", error).string();
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
  return path;
}

std::optional<fs::path> companion_program(const fs::path& self, std::string_view name) {
  const fs::path folder = self.parent_path();
  const std::array<fs::path, 3> places{folder / name, folder / "../libexec/qingchuan" / name,
                                       folder / "../../bin" / name};
  for (const auto& place : places) {
    // access() with X_OK also succeeds on a searchable folder, hence the second test.
    if (access(place.c_str(), X_OK) == 0 && fs::is_regular_file(place)) return place.lexically_normal();
  }
  return std::nullopt;
}

std::string replace_process(const fs::path& program, const std::vector<std::string>& args) {
  std::string name = program.filename().string();
  std::vector<char*> argv{name.data()};
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  // execv needs a null pointer to end the list.
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  // Reached only when execv failed, since success does not return.
  return std::strerror(errno);
}

}  // namespace qingchuan::core
