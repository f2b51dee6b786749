/*
 * Spawns a dbus-daemon, learns its address from what the daemon prints, and stops it again when
 * the object goes. If the pipe or the spawn fails, or nothing is printed, address() stays empty,
 * so a caller can test for that.
 */
#pragma once
// A dbus-daemon of the test's own on a socket in a temporary folder.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

extern char** environ;

namespace tt::testing {

class PrivateBus {
 public:
  explicit PrivateBus(const std::filesystem::path& dir) {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe, which is where --print-address writes.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string listen = "--address=unix:path=" + (dir / "bus").string();
    // With --nofork the daemon stays the direct child, so pid_ is the process that the destructor
    // signals and reaps.
    const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address", listen.c_str(),
                          nullptr};
    if (posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent's copy of the write end is closed by now. A daemon that exits without printing
    // therefore gives end of file here instead of blocking the read for good.
    FILE* stream = ::fdopen(out[0], "r");
    char line[512] = {};
    if (stream && std::fgets(line, sizeof line, stream)) address_ = line;
    if (stream) std::fclose(stream);
    while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r')) address_.pop_back();
  }
  ~PrivateBus() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& address() const { return address_; }

 private:
  // Stays -1 when nothing was started. The destructor checks for a positive value because kill
  // with -1 would signal every process the user may signal.
  pid_t pid_ = -1;
  std::string address_;
};

}  // namespace tt::testing
