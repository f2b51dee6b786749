/*
 * Checks the small desktop files that tie the application into a Linux session: the autostart
 * entry, the quoting of its Exec line, and the default handler for a link scheme. The autostart
 * test works on real files below a temporary HOME, while the other two compare plain texts. HOME
 * belongs to the whole process, so that test has to put it back.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "framework/autostart_entry.h"
#include "framework/scheme_handler.h"

namespace tt::fw {
namespace {

namespace fs = std::filesystem;

TEST(XdgAutostart, EnableWritesTheEntryAndDisableRemovesIt) {
  // A writable array, since mkdtemp puts the final name into it.
  char pattern[] = "/tmp/tt-autostart-XXXXXX";
  fs::path home = mkdtemp(pattern);
  const char* saved = getenv("HOME");
  // Copied because setenv may invalidate the pointer from getenv; later on saved only tells
  // whether HOME was set at all.
  std::string old_home = saved ? saved : "";
  setenv("HOME", home.c_str(), 1);

  XdgAutostart autostart("ai.morvik.tovarin.time", "Tovarin Time", "/opt/Tovarin Time/tovarin-time");
  // The fallback is the opposite of the expected answer, so an error from is_enabled fails the
  // check instead of passing as a result.
  EXPECT_EQ(autostart.is_enabled().value_or(true), false);
  ASSERT_TRUE(autostart.enable());
  EXPECT_EQ(autostart.is_enabled().value_or(false), true);
  std::ifstream in(home / ".config/autostart/ai.morvik.tovarin.time.desktop");
  std::stringstream text;
  text << in.rdbuf();
  // The path contains a space, so Exec is quoted, while Name takes its space as it is.
  EXPECT_EQ(text.str(),
            "[Desktop Entry]\nType=Application\nName=Tovarin Time\nExec=\"/opt/Tovarin Time/tovarin-time\"\n"
            "Terminal=false\nX-GNOME-Autostart-enabled=true\n");
  ASSERT_TRUE(autostart.enable());  // again: replaced, not duplicated
  ASSERT_TRUE(autostart.disable());
  EXPECT_EQ(autostart.is_enabled().value_or(true), false);
  EXPECT_TRUE(autostart.disable());  // nothing to remove is fine

  // Without HOME there is no folder to write to, and enable has to report that as a failure.
  unsetenv("HOME");
  EXPECT_FALSE(autostart.enable());
  if (saved) setenv("HOME", old_home.c_str(), 1);
  fs::remove_all(home);
}

TEST(XdgAutostart, ExecValueQuoting) {
  EXPECT_EQ(desktop_exec_value("/usr/bin/tovarin-time"), "/usr/bin/tovarin-time");
  EXPECT_EQ(desktop_exec_value("/opt/a b/t"), "\"/opt/a b/t\"");
  // A percent sign starts a field code in Exec, so it is doubled, but it does not call for quotes.
  EXPECT_EQ(desktop_exec_value("/opt/100%/t"), "/opt/100%%/t");
  // The file holds two backslashes before the dollar sign. Reading the entry's string value turns
  // them into one, and that one then escapes the dollar sign inside the quotes.
  EXPECT_EQ(desktop_exec_value("/opt/$x/t"), "\"/opt/\\\\$x/t\"");
}

}  // namespace
}  // namespace tt::fw

namespace tt::fw {
namespace {

TEST(SchemeDefaults, ReplacesOnlyTheSchemesLineInTheDefaultsGroup) {
  const std::string entry = "ai.morvik.tovarin.time.desktop";
  EXPECT_EQ(with_scheme_defaults("", entry, {"tovarin-time"}),
            "[Default Applications]\nx-scheme-handler/tovarin-time=ai.morvik.tovarin.time.desktop\n");
  // The old handler is replaced where it stands, and the lines around it keep their place.
  EXPECT_EQ(with_scheme_defaults("[Added Associations]\ntext/plain=a.desktop\n[Default Applications]\n"
                                 "x-scheme-handler/tovarin-time=old.desktop\ntext/html=b.desktop\n",
                                 entry, {"tovarin-time"}),
            "[Added Associations]\ntext/plain=a.desktop\n[Default Applications]\n"
            "x-scheme-handler/tovarin-time=ai.morvik.tovarin.time.desktop\ntext/html=b.desktop\n");
  // The same key in another group is not a default and stays untouched. The missing group is added
  // at the end, after a blank line.
  EXPECT_EQ(with_scheme_defaults("[Added Associations]\nx-scheme-handler/tovarin-time=keep.desktop\n", entry,
                                 {"tovarin-time"}),
            "[Added Associations]\nx-scheme-handler/tovarin-time=keep.desktop\n\n[Default Applications]\n"
            "x-scheme-handler/tovarin-time=ai.morvik.tovarin.time.desktop\n");
}

}  // namespace
}  // namespace tt::fw
