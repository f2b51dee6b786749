// Start-up of the application against a bare WebKitGTK program: the time from spawning the process
// until every start window's page has loaded, and the PSS of all its processes (web processes
// included) at that moment. Runs under $DISPLAY, or starts its own Xvfb when none is set.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::map<pid_t, pid_t> parents() {
  std::map<pid_t, pid_t> parent_of;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    pid_t pid = std::atoi(entry.path().filename().c_str());
    if (pid <= 0) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    pid_t ppid;
    rest >> state >> ppid;
    parent_of[pid] = ppid;
  }
  return parent_of;
}

std::set<pid_t> tree(pid_t root) {
  auto parent_of = parents();
  std::set<pid_t> members{root};
  for (bool grew = true; grew;) {
    grew = false;
    for (auto [pid, ppid] : parent_of)
      if (members.count(ppid) && members.insert(pid).second) grew = true;
  }
  return members;
}

double pss_mib(const std::set<pid_t>& pids) {
  double kib = 0;
  for (pid_t pid : pids) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    double value;
    std::string unit;
    while (rollup >> key) {
      if (key == "Pss:") {
        rollup >> value >> unit;
        kib += value;
        break;
      }
      std::getline(rollup, unit);
    }
  }
  return kib / 1024;
}

struct Run {
  double seconds;
  double pss;
};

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
  auto members = tree(pid);
  double pss = pss_mib(members);
  for (pid_t member : members) kill(member, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(report[0]);
  fs::remove_all(home);
  if (lines < pages) std::abort();
  return {seconds, pss};
}

void measure(benchmark::State& state, const std::string& binary, const std::vector<std::string>& args, int pages) {
  double pss = 0;
  for (auto _ : state) {
    Run run = start_once(binary, args, pages);
    state.SetIterationTime(run.seconds);
    pss += run.pss;
  }
  state.counters["pss_MiB"] = benchmark::Counter(pss / static_cast<double>(state.iterations()));
}

void BM_BareWebView(benchmark::State& state) { measure(state, TT_BARE_WEBVIEW, {}, 1); }
void BM_Application(benchmark::State& state) { measure(state, TT_APPLICATION, {}, 2); }

BENCHMARK(BM_BareWebView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_Application)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// Runs the benchmark in a private /tmp, so that no running instance of the application takes
// over the launches, on a private session bus and on an Xvfb display of its own.
void enter_sandbox(int argc, char** argv) {
  if (std::getenv("TT_BENCH_SANDBOXED")) return;
  setenv("TT_BENCH_SANDBOXED", "1", 1);
  setenv("TOVARIN_BUILD_DIR", TOVARIN_BUILD_DIR, 0);
  std::vector<const char*> args{"unshare", "--mount", "--propagation", "private", "--pid", "--fork", "--kill-child", "--mount-proc",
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
