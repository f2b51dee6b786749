#pragma once
// An X server (Xvfb on a display it picks itself) with openbox, and client windows in child
// processes, for tests of the X probes. Use only inside an isolated test (isolate.cpp).

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace tt::testing {

// Starts a program that ends with the test process, even when the test crashes.
inline pid_t spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

inline void stop(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  pid = -1;
}

// Runs xdotool with the given arguments and waits for it.
inline int xdotool(const std::string& args) { return std::system(("xdotool " + args + " > /dev/null 2>&1").c_str()); }

class XServer {
 public:
  XServer() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    xvfb_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"});
    ::close(fds[1]);
    char buffer[32] = {};
    ssize_t n = ::read(fds[0], buffer, sizeof buffer - 1);
    ::close(fds[0]);
    if (n <= 0) return;
    display_ = ":" + std::string(buffer, std::strcspn(buffer, "\n"));
    ::setenv("DISPLAY", display_.c_str(), 1);
  }
  ~XServer() {
    stop(wm_);
    stop(xvfb_);
  }
  bool up() const { return !display_.empty(); }

  // Starts openbox and waits until it manages the screen.
  bool start_window_manager() {
    wm_ = spawn({"openbox", "--sm-disable"});
    for (int i = 0; i < 200; ++i) {
      if (xdotool("getactivewindow") == 0 || supporting_wm()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }
  // Ends the X server, as when the display goes away.
  void kill_server() {
    stop(wm_);
    stop(xvfb_);
  }

 private:
  bool supporting_wm() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    bool ok = false;
    if (!xcb_connection_has_error(c)) {
      const char* name = "_NET_SUPPORTING_WM_CHECK";
      auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
      xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
      auto* reply = atom ? xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr)
                         : nullptr;
      ok = reply && xcb_get_property_value_length(reply) == 4;
      std::free(reply);
      std::free(atom);
    }
    xcb_disconnect(c);
    return ok;
  }

  pid_t xvfb_ = -1;
  pid_t wm_ = -1;
  std::string display_;
};

struct WindowSpec {
  std::string wm_class;  // "instance\0Class\0" as raw bytes; empty for none
  std::string title;     // raw bytes of _NET_WM_NAME
  std::uint32_t color = 0xff0000;
  int x = 50, y = 50, width = 300, height = 200;
  // When set, the title goes out as WM_NAME of this type (e.g. "STRING", "COMPOUND_TEXT") instead.
  std::string legacy_type;
};

inline xcb_window_t active_window() {
  FILE* out = ::popen("xdotool getactivewindow 2>/dev/null", "r");
  if (!out) return 0;
  unsigned long id = 0;
  if (std::fscanf(out, "%lu", &id) != 1) id = 0;
  ::pclose(out);
  return static_cast<xcb_window_t>(id);
}

// A window of a child process; the child lives until this object ends (or kill() is called).
class ChildWindow {
 public:
  explicit ChildWindow(const WindowSpec& spec) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::close(fds[0]);
      run_child(spec, fds[1]);
    }
    ::close(fds[1]);
    if (::read(fds[0], &window_, sizeof window_) != sizeof window_) window_ = 0;
    ::close(fds[0]);
    activate();
  }
  // Brings the window in front, retrying while the window manager is still settling.
  void activate() {
    for (int i = 0; window_ && i < 100 && active_window() != window_; ++i) {
      xdotool("windowactivate " + std::to_string(window_));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~ChildWindow() { kill(); }
  void kill() { stop(pid_); }
  pid_t pid() const { return pid_; }
  xcb_window_t window() const { return window_; }

 private:
  [[noreturn]] static void run_child(const WindowSpec& spec, int report) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) ::_exit(1);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_window_t w = xcb_generate_id(c);
    std::uint32_t values[] = {spec.color};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, spec.x, spec.y, spec.width, spec.height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
    auto atom = [&](const char* name) {
      auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
      xcb_atom_t a = r ? r->atom : 0;
      std::free(r);
      return a;
    };
    if (!spec.wm_class.empty())
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, spec.wm_class.size(),
                          spec.wm_class.data());
    if (spec.legacy_type.empty())
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, spec.title.size(),
                          spec.title.data());
    else
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, atom(spec.legacy_type.c_str()), 8,
                          spec.title.size(), spec.title.data());
    xcb_map_window(c, w);
    xcb_flush(c);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (::write(report, &w, sizeof w) != sizeof w) ::_exit(1);
    ::close(report);
    for (;;) ::pause();
  }

  pid_t pid_ = -1;
  xcb_window_t window_ = 0;
};

}  // namespace tt::testing
