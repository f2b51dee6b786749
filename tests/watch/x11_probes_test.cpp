// The X probes against a real X server with a window manager, driven by xdotool.

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "platform/linux/native.h"
#include "tests/watch/x_session.h"

// Xlib last: its macros (Status, None) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xrandr.h>

namespace tt::platform::native {
namespace {

using namespace std::chrono_literals;
using testing::ChildWindow;
using testing::WindowSpec;
using testing::xdotool;

const std::string kTitle = "Quarterly report \xE2\x80\x94 caf\xC3\xA9";  // "—" and "é"

class XProbes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.up()) << "Xvfb did not start";
    ASSERT_TRUE(server_.start_window_manager()) << "openbox did not start";
  }
  testing::XServer server_;
};

template <typename F>
bool eventually(F&& done) {
  for (int i = 0; i < 250; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return done();
}

TEST_F(XProbes, FrontWindowNamesItsOwnerAndTitle) {
  ChildWindow editor({std::string("editor\0Editor\0", 14), kTitle});
  auto probe = make_foreground_probe();
  ASSERT_TRUE(eventually([&] { auto w = probe->front(true); return w && w->pid == editor.pid(); }))
      << "front: " << (probe->front(true) ? probe->front(true)->app_id + " pid " + std::to_string(probe->front(true)->pid) : "none")
      << ", child " << editor.pid();

  auto with_title = probe->front(true);
  EXPECT_EQ(with_title->app_id, "Editor");
  EXPECT_EQ(with_title->app_name, "Editor");
  EXPECT_EQ(with_title->title, kTitle);
  EXPECT_FALSE(with_title->exe.empty());
  EXPECT_EQ(probe->front(false)->title, "");

  // Another window in front; the first one gone.
  ChildWindow viewer({std::string("viewer\0Viewer\0", 14), "Photo"});
  ASSERT_TRUE(eventually([&] { auto w = probe->front(true); return w && w->app_id == "Viewer"; }));
  EXPECT_EQ(probe->front(true)->title, "Photo");
}

TEST_F(XProbes, BadPropertiesFallBackToEmptyTexts) {
  auto probe = make_foreground_probe();
  {
    ChildWindow broken({std::string("bad\0B\xFF\0", 7), "caf\xE9 \xFF"});
    ASSERT_TRUE(eventually([&] { auto w = probe->front(true); return w && w->pid == broken.pid(); }));
    auto window = probe->front(true);
    EXPECT_EQ(window->title, "");
    EXPECT_EQ(window->app_id, "");
    EXPECT_EQ(window->app_name, "");
  }
  {
    ChildWindow classless({"", "untitled"});
    ASSERT_TRUE(eventually([&] { auto w = probe->front(true); return w && w->pid == classless.pid(); }));
    EXPECT_EQ(probe->front(true)->app_id, "");
  }
}

// COMPOUND_TEXT bytes for a UTF-8 text, as Xlib makes them.
std::string compound_text(const char* utf8) {
  Display* display = XOpenDisplay(nullptr);
  char* list[] = {const_cast<char*>(utf8)};
  XTextProperty property{};
  Xutf8TextListToTextProperty(display, list, 1, XCompoundTextStyle, &property);
  std::string bytes(reinterpret_cast<char*>(property.value), property.nitems);
  XFree(property.value);
  XCloseDisplay(display);
  return bytes;
}

TEST_F(XProbes, OlderClientsTitlesAreReadInTheirOwnEncoding) {
  struct Case {
    std::string type, bytes, title;
  } cases[] = {
      {"STRING", "probe \xFCn\xEF", "probe \xC3\xBCn\xC3\xAF"},  // Latin-1 "ü", "ï"
      {"STRING", "tab\there", "tab\there"},
      {"STRING", "bell\x07", ""},
      {"STRING", "c1 \x85", ""},
      {"COMPOUND_TEXT", compound_text("\xCE\xB1\xCE\xB2 \xE6\x97\xA5 \xC3\xBC"), "\xCE\xB1\xCE\xB2 \xE6\x97\xA5 \xC3\xBC"},
      {"COMPOUND_TEXT", "a\x1B$)zz\x9B", ""},
      {"UTF8_STRING", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"UTF8_STRING", "caf\xE9", ""},
      {"CARDINAL", "abcd", ""},
  };
  auto probe = make_foreground_probe();
  for (const auto& c : cases) {
    WindowSpec spec{std::string("old\0Old\0", 8), c.bytes};
    spec.legacy_type = c.type;
    ChildWindow window(spec);
    ASSERT_TRUE(eventually([&] { auto w = probe->front(true); return w && w->pid == window.pid(); })) << c.type;
    EXPECT_EQ(probe->front(true)->title, c.title) << c.type << " " << c.bytes;
  }
}

TEST_F(XProbes, IdleTimeIsUnknownUnderXWayland) {
  EXPECT_FALSE(std::isnan(make_idle_probe()->idle_seconds()));
  // XWayland names its input devices "xwayland-…"; a master device of that name stands in for it.
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  int major = 2, minor = 0;
  ASSERT_EQ(XIQueryVersion(display, &major, &minor), Success);
  XIAnyHierarchyChangeInfo change{};
  change.add.type = XIAddMaster;
  change.add.name = const_cast<char*>("xwayland-test");
  change.add.send_core = True;
  change.add.enable = True;
  ASSERT_EQ(XIChangeHierarchy(display, &change, 1), Success);
  XSync(display, False);
  XCloseDisplay(display);
  EXPECT_TRUE(std::isnan(make_idle_probe()->idle_seconds()));
}

TEST_F(XProbes, AVanishingWindowAndAVanishingServerAreNoCrash) {
  auto probe = make_foreground_probe();
  auto idle = make_idle_probe();
  auto counter = make_input_counter();
  {
    ChildWindow brief({std::string("brief\0Brief\0", 12), "gone soon"});
    ASSERT_TRUE(eventually([&] { auto w = probe->front(true); return w && w->pid == brief.pid(); }));
    brief.kill();
    for (int i = 0; i < 20; ++i) {
      auto w = probe->front(true);
      EXPECT_TRUE(!w || w->pid != brief.pid() || w->app_id == "Brief");
    }
  }
  server_.kill_server();
  EXPECT_FALSE(probe->front(true));
  EXPECT_TRUE(std::isnan(idle->idle_seconds()));
  EXPECT_TRUE(running_app_names().empty());
  auto shot = capture_front_display();
  ASSERT_FALSE(shot.ok());
  EXPECT_EQ(shot.error(), kScreenUnreadable);
  std::uint32_t keys = counter->keys();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(counter->keys(), keys);
  counter.reset();  // its thread, waiting to reconnect, stops at once
}

TEST_F(XProbes, IdleTimeDropsAfterInput) {
  auto idle = make_idle_probe();
  std::this_thread::sleep_for(1500ms);
  EXPECT_GE(idle->idle_seconds(), 1.0);
  ASSERT_EQ(xdotool("mousemove 10 10 key shift"), 0);
  EXPECT_LT(idle->idle_seconds(), 1.0);
}

TEST_F(XProbes, CountsKeyAndButtonPressesButNotScrolling) {
  ChildWindow target({std::string("pad\0Pad\0", 8), "pad"});
  auto counter = make_input_counter();
  std::this_thread::sleep_for(300ms);  // the counter's thread subscribes
  std::uint32_t keys = counter->keys(), clicks = counter->clicks();
  ASSERT_EQ(xdotool("key a b c"), 0);
  ASSERT_EQ(xdotool("mousemove 100 100 click 1 click 3 click 4 click 5"), 0);
  EXPECT_TRUE(eventually([&] { return counter->keys() - keys == 3u && counter->clicks() - clicks == 2u; }))
      << "keys +" << counter->keys() - keys << ", clicks +" << counter->clicks() - clicks;
}

TEST_F(XProbes, RunningAppsListsEachNameOnce) {
  ChildWindow a({std::string("one\0Notes\0", 10), "a"});
  ChildWindow b({std::string("two\0Notes\0", 10), "b"});
  ChildWindow c({std::string("three\0notes\0", 12), "c"});
  ASSERT_TRUE(eventually([] { return running_app_names().size() == 2; }));
  auto names = running_app_names();
  EXPECT_EQ(names, (std::vector<std::string>{"Notes", "notes"}));
}

// Two monitors: the capture follows the front window.
TEST_F(XProbes, CapturesTheMonitorOfTheFrontWindow) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  auto add_monitor = [&](Atom name, int x, int width, bool primary, RROutput output) {
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display, output ? 1 : 0);
    if (output) monitor->outputs[0] = output;
    monitor->name = name;
    monitor->primary = primary;
    monitor->x = x;
    monitor->width = width;
    monitor->height = 800;
    monitor->mwidth = width / 4;
    monitor->mheight = 200;
    XRRSetMonitor(display, DefaultRootWindow(display), monitor);
    XRRFreeMonitors(monitor);
  };
  // Beside the server's own monitor (the whole screen), a primary one over its right part.
  add_monitor(XInternAtom(display, "RIGHT", False), 800, 480, true, 0);
  int count = 0;
  XRRFreeMonitors(XRRGetMonitors(display, DefaultRootWindow(display), True, &count));
  XCloseDisplay(display);
  ASSERT_EQ(count, 2);

  ChildWindow right({std::string("paint\0Paint\0", 12), "paint", 0x0000ff, 900, 100, 300, 300});
  xdotool("windowmove --sync " + std::to_string(right.window()) + " 900 100");
  auto image = capture_front_display();
  ASSERT_TRUE(image.ok()) << image.error();
  EXPECT_EQ(image->width, 480);
  EXPECT_EQ(image->height, 800);
  // The blue window sits inside the captured monitor.
  int blue = 0;
  for (size_t i = 0; i + 2 < image->rgb.size(); i += 3)
    blue += image->rgb[i] == 0 && image->rgb[i + 1] == 0 && image->rgb[i + 2] == 255;
  EXPECT_GT(blue, 250 * 250);

  // A window outside the primary monitor: the first monitor under it, the whole screen.
  right.kill();
  ChildWindow left({std::string("paint\0Paint\0", 12), "paint", 0x00ff00, 100, 100, 200, 200});
  xdotool("windowmove --sync " + std::to_string(left.window()) + " 100 100");
  auto whole = capture_front_display();
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(whole->width, 1280);
}

}  // namespace
}  // namespace tt::platform::native
