// One executable, two modes: the native-messaging host a browser starts, or the desktop application.
// The desktop side lives in a module beside the executable, loaded only when it is needed.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "src/bridge/host_mode.h"

namespace {

int run_desktop_module(int argc, char** argv) {
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    std::fprintf(stderr, "could not locate the desktop module: %s\n", error.message().c_str());
    return 1;
  }
  auto module = exe.parent_path() / "tovarin-time-desktop.so";
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "could not load the desktop module: %s\n", dlerror());
    return 1;
  }
  using RunDesktop = int (*)(int, char**);
  auto run = reinterpret_cast<RunDesktop>(dlsym(handle, "tovarin_run_desktop"));
  if (run == nullptr) {
    std::fprintf(stderr, "could not load the desktop module: %s\n", dlerror());
    return 1;
  }
  return run(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("Tovarin Time %s\n", TOVARIN_VERSION);
    return 0;
  }
  if (tt::bridge::is_host_invocation(args)) return tt::bridge::run_host(args);
  return run_desktop_module(argc, argv);
}
