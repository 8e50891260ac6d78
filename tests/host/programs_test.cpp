// The window part and the background part find each other in a build folder
// and in an installation.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/programs.h"

namespace {

namespace fs = std::filesystem;
using namespace qingchuan::core;

// Makes a stub program together with its folders. The mode is set by chmod after writing, because
// a file created through ofstream gets no execute permission.
fs::path make_program(const fs::path& path, bool executable = true) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "#!/bin/sh\n";
  chmod(path.c_str(), executable ? 0755 : 0644);
  return path;
}

TEST(Programs, FindEachOtherInABuildAndAnInstallation) {
  std::string pattern = (fs::temp_directory_path() / "qingchuan-programs-XXXXXX").string();
  const fs::path root = mkdtemp(pattern.data());
  const fs::path build_window = make_program(root / "build" / "qingchuan");
  const fs::path build_background = make_program(root / "build" / "qingchuan-background");
  // The installed pair does not share a folder: from usr/bin the background part is under
  // ../libexec/qingchuan, and from there the window is two levels up and then in bin.
  const fs::path installed_window = make_program(root / "usr" / "bin" / "qingchuan");
  const fs::path installed_background = make_program(root / "usr" / "libexec" / "qingchuan" / "qingchuan-background");
  make_program(root / "odd" / "qingchuan");
  // The file exists beside its partner but cannot be run, so the lookup must give nothing instead
  // of this path.
  make_program(root / "odd" / "qingchuan-background", false);
  const struct {
    const char* name;
    fs::path self;
    std::string_view wanted;
    std::optional<fs::path> expected;
  } cases[] = {
      {"build: background beside the window", build_window, kBackgroundProgram, build_background},
      {"build: window beside the background", build_background, kWindowProgram, build_window},
      {"installed: background in libexec", installed_window, kBackgroundProgram, installed_background},
      {"installed: window in bin", installed_background, kWindowProgram, installed_window},
      {"not executable", root / "odd" / "qingchuan", kBackgroundProgram, std::nullopt},
  };
  // Paths compare by their written elements, so a result that still contained ".." would fail even
  // if it led to the same file.
  for (const auto& c : cases) EXPECT_EQ(companion_program(c.self, c.wanted), c.expected) << c.name;
  fs::remove_all(root);
}

}  // namespace
