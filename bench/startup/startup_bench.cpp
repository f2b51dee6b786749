// Start-up of the application on a fresh HOME against a bare WebKitGTK program drawn the same way
// (the same three windows, drawing policy and cache model): the time from spawning the process
// until the three pages have loaded, and the PSS of all its processes (web processes included) at
// that moment and again once the pages have settled (3 s later). Runs on an Xvfb display of its own.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/process_tree.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Run {
  double seconds;
  double pss_at_load;
  double pss_settled;
};

constexpr auto kSettle = std::chrono::seconds(3);

// Spawns `binary` with a fresh HOME and waits for `pages` load reports.
Run start_once(const std::string& binary, const std::vector<std::string>& args, int pages) {
  char home_template[] = "/tmp/tt-bench-home-XXXXXX";
  std::string home = mkdtemp(home_template);
  int report[2];
  if (pipe(report) != 0) std::abort();
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("HOME=", 0) != 0) env_text.push_back(*e);
  env_text.push_back("HOME=" + home);
  env_text.push_back("TT_LOAD_REPORT_FD=" + std::to_string(report[1]));
  env_text.push_back("NO_AT_BRIDGE=1");
  std::vector<char*> env, argv{const_cast<char*>(binary.c_str())};
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  auto started = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, binary.c_str(), nullptr, nullptr, argv.data(), env.data()) != 0) std::abort();
  close(report[1]);
  int lines = 0;
  char c;
  while (lines < pages && read(report[0], &c, 1) == 1)
    if (c == '\n') ++lines;
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const double pss_at_load = tt::bench::pss_mib(tt::bench::process_tree(pid));
  std::this_thread::sleep_for(kSettle);
  const auto members = tt::bench::process_tree(pid);
  const double pss_settled = tt::bench::pss_mib(members);
  for (pid_t member : members) kill(member, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(report[0]);
  fs::remove_all(home);
  if (lines < pages) std::abort();
  return {seconds, pss_at_load, pss_settled};
}

void measure(benchmark::State& state, const std::string& binary, const std::vector<std::string>& args, int pages) {
  double at_load = 0, settled = 0;
  for (auto _ : state) {
    Run run = start_once(binary, args, pages);
    state.SetIterationTime(run.seconds);
    at_load += run.pss_at_load;
    settled += run.pss_settled;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["pss_at_load_MiB"] = at_load / n;
  state.counters["pss_settled_MiB"] = settled / n;
}

void BM_BareWebView(benchmark::State& state) { measure(state, TT_BARE_WEBVIEW, {}, 3); }
void BM_Application(benchmark::State& state) { measure(state, TT_APPLICATION, {}, 3); }

BENCHMARK(BM_BareWebView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_Application)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// Runs the benchmark in a private /tmp and network namespace, so that no running instance of the
// application takes over the launches and no other run's service answers, on a private session
// bus and on an Xvfb display of its own.
void enter_sandbox(int argc, char** argv) {
  if (std::getenv("TT_BENCH_SANDBOXED")) return;
  setenv("TT_BENCH_SANDBOXED", "1", 1);
  setenv("TOVARIN_BUILD_DIR", TOVARIN_BUILD_DIR, 0);
  std::vector<const char*> args{"unshare", "--net", "--mount", "--propagation", "private", "--pid", "--fork", "--kill-child", "--mount-proc",
                                "sh", TOVARIN_PRIVATE_TMP, "dbus-run-session", "--"};
  std::string self = fs::read_symlink("/proc/self/exe").string();
  args.push_back(self.c_str());
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execvp("unshare", const_cast<char**>(args.data()));
  std::perror("unshare");
  std::exit(1);
}

void start_display() {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  std::string fd = std::to_string(fds[1]);
  const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) std::abort();
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  setenv("DISPLAY", (":" + number).c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  enter_sandbox(argc, argv);
  start_display();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
