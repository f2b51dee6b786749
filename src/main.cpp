// One executable, two modes: the native-messaging host a browser starts, or the desktop application.
#include <string>
#include <vector>

#include "src/bridge/host_mode.h"
#include "src/lib/desktop.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (tt::bridge::is_host_invocation(args)) return tt::bridge::run_host(args);
  return tt::app::run_desktop(argc, argv);
}
