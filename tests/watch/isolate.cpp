// Linked into tests that start an X server or a bus: before main, the test re-runs itself in
// mount and network namespaces of its own with a fresh /tmp, so no socket it starts (X's abstract
// sockets included) collides with other runs on the machine. X servers compile their keymaps into
// /var/lib/xkb under names of their display number, so that folder is made private too.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

__attribute__((constructor)) void run_isolated() {
  if (std::getenv("TT_ISOLATED")) return;
  std::vector<std::string> args;
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  for (std::string arg; std::getline(cmdline, arg, '\0');) args.push_back(arg);
  std::vector<std::string> command = {"unshare", "--mount", "--net", "--propagation", "private", "sh",
                                      TOVARIN_PRIVATE_TMP, "sh", "-c",
                                      "{ [ ! -d /var/lib/xkb ] || mount -t tmpfs tmpfs /var/lib/xkb; } && exec \"$@\"", "isolated", "/proc/self/exe"};
  char self[4096];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return;
  command.back() = std::string(self, n);
  for (size_t i = 1; i < args.size(); ++i) command.push_back(args[i]);
  std::vector<char*> argv;
  for (auto& arg : command) argv.push_back(arg.data());
  argv.push_back(nullptr);
  ::setenv("TT_ISOLATED", "1", 1);
  ::setenv("TOVARIN_BUILD_DIR", TOVARIN_BUILD_DIR, 0);
  ::execvp("unshare", argv.data());
  std::perror("unshare");
  std::_Exit(1);
}

}  // namespace
