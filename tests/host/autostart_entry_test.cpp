// The autostart entry and the quoting of the program's path in its Exec line.
#include <gtest/gtest.h>

#include "core/autostart_entry.h"

namespace {

using namespace qingchuan::core;

// Checks the text of the autostart entry and how the program's path is written into it. The path
// is quoted first, then placed in the Exec line; a path that cannot be written on one line gives
// no entry at all.
TEST(AutostartEntry, ExecArgumentQuoting) {
  const struct {
    const char* argument;
    std::optional<std::string> expected;
  } cases[] = {
      {"/usr/bin/qingchuan", "/usr/bin/qingchuan"},
      {"/home/小雨/晴川历/qingchuan", "/home/小雨/晴川历/qingchuan"},
      {"/opt/my apps/qingchuan", "\"/opt/my apps/qingchuan\""},
      {"/opt/100%/qingchuan", "/opt/100%%/qingchuan"},
      {"/opt/$HOME/q", "\"/opt/\\\\$HOME/q\""},
      {"/opt/a\"b/q", "\"/opt/a\\\\\"b/q\""},
      {"/opt/a\\b/q", "\"/opt/a\\\\\\\\b/q\""},
      {"/opt/a`b`/q", "\"/opt/a\\\\`b\\\\`/q\""},
      {"/opt/it's/q", "\"/opt/it's/q\""},
      {"/opt/a\nb/q", std::nullopt},
      {"/opt/a\tb/q", std::nullopt},
  };
  // Inside quotes a special character is escaped twice, once for the Exec quoting and once for the
  // file's string value: $ gets two backslashes in front, and one backslash becomes four. A
  // percent sign is doubled, without needing quotes.
  for (const auto& c : cases) EXPECT_EQ(exec_argument(c.argument), c.expected) << c.argument;
}

TEST(AutostartEntry, StartsTheAppWithoutAWindow) {
  const AppInfo info{"晴川历", "1.1.1", "com.qingchuan.app"};
  EXPECT_EQ(autostart_entry(info, "/usr/bin/qingchuan"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=晴川历\n"
            "Comment=登录后在后台准时提醒\n"
            "Exec=/usr/bin/qingchuan --background\n"
            "Icon=com.qingchuan.app\n"
            "Terminal=false\n"
            "NoDisplay=true\n"
            "X-GNOME-Autostart-enabled=true\n");
  // The line break would otherwise begin a second Exec line.
  EXPECT_EQ(autostart_entry(info, "/tmp/a\nExec=evil"), std::nullopt);
}

}  // namespace
