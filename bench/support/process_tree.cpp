/*
 * Reads CPU time and memory of a set of processes from the text files under /proc. A caller first
 * takes the set from the parent links in the stat files, then hands it to the measuring functions.
 * Each call reads /proc afresh and keeps nothing, so a process that has ended by then adds nothing
 * to the sums. CPU figures add up clock ticks and memory figures add up kB; both are converted
 * once summed.
 */
#include "bench/support/process_tree.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tt::bench {
namespace {

namespace fs = std::filesystem;

// The fields of a stat file of /proc after the command name: state is [0], ppid [1], utime [11].
std::vector<std::string> stat_fields(const std::string& path) {
  std::ifstream stat(path);
  std::string line;
  if (!std::getline(stat, line)) return {};
  // The command name may itself hold spaces and parentheses, so the last ')' ends it: "7 (a) b) S
  // 1" gives S and 1.
  auto close = line.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream rest(line.substr(close + 2));
  std::vector<std::string> fields;
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

std::vector<std::string> stat_fields(pid_t pid) { return stat_fields("/proc/" + std::to_string(pid) + "/stat"); }

// Both ends are included; fields missing from a short or empty list count as 0.
double ticks_of(const std::vector<std::string>& fields, int first, int last) {
  double ticks = 0;
  for (int i = first; i <= last && i < static_cast<int>(fields.size()); ++i) ticks += std::atof(fields[i].c_str());
  return ticks;
}

std::string first_line(const fs::path& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

const double kTick = static_cast<double>(sysconf(_SC_CLK_TCK));

// Sums the kB values of the named keys of /proc/<pid>/smaps_rollup.
double rollup_kib(pid_t pid, std::initializer_list<std::string_view> keys) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  double kib = 0;
  for (std::string line; std::getline(rollup, line);) {
    std::istringstream words(line);
    std::string key;
    double value = 0;
    // Skips the address range header, whose second word is no number.
    if (!(words >> key >> value)) continue;
    for (auto wanted : keys)
      if (key == wanted) kib += value;
  }
  return kib;
}

}  // namespace

std::set<pid_t> process_tree(pid_t root) {
  std::map<pid_t, pid_t> parent_of;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    pid_t pid = std::atoi(entry.path().filename().c_str());
    // atoi gives 0 for names such as "self", which are not processes.
    if (pid <= 0) continue;
    auto fields = stat_fields(pid);
    if (fields.size() > 1) parent_of[pid] = std::atoi(fields[1].c_str());
  }
  std::set<pid_t> members{root};
  // One pass is not enough, since a child can have a lower pid than its parent. With root 50, 60
  // under 50 and 55 under 60, the first pass adds 60, the second 55, and the third adds nothing
  // and ends the loop.
  for (bool grew = true; grew;) {
    grew = false;
    for (auto [pid, ppid] : parent_of)
      if (members.count(ppid) && members.insert(pid).second) grew = true;
  }
  return members;
}

double cpu_seconds(const std::set<pid_t>& pids) {
  double ticks = 0;
  for (pid_t pid : pids) ticks += ticks_of(stat_fields(pid), 11, 14);  // utime stime cutime cstime
  return ticks / kTick;
}

// `measure` of each process, summed by process name.
template <typename Measure>
std::map<std::string, double> by_process(const std::set<pid_t>& pids, Measure measure) {
  std::map<std::string, double> by_name;
  // Processes that share a name add up under one key.
  for (pid_t pid : pids) by_name[first_line("/proc/" + std::to_string(pid) + "/comm")] += measure(std::set<pid_t>{pid});
  return by_name;
}

std::map<std::string, double> cpu_seconds_by_process(const std::set<pid_t>& pids) {
  return by_process(pids, cpu_seconds);
}

std::map<std::string, double> cpu_seconds_by_thread(const std::set<pid_t>& pids) {
  std::map<std::string, double> by_name;
  for (pid_t pid : pids) {
    const fs::path process = "/proc/" + std::to_string(pid);
    const std::string name = first_line(process / "comm");
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& task : fs::directory_iterator(process / "task", error))
      by_name[name + ":" + first_line(task.path() / "comm")] += ticks_of(stat_fields(task.path() / "stat"), 11, 12) / kTick;
  }
  return by_name;
}

double pss_mib(const std::set<pid_t>& pids) {
  double kib = 0;
  // The colon belongs to the key, so Pss_Anon: and its like are not added on top.
  for (pid_t pid : pids) kib += rollup_kib(pid, {"Pss:"});
  return kib / 1024;
}

double uss_mib(const std::set<pid_t>& pids) {
  double kib = 0;
  // Private huge pages are counted too.
  for (pid_t pid : pids) kib += rollup_kib(pid, {"Private_Clean:", "Private_Dirty:", "Private_Hugetlb:"});
  return kib / 1024;
}

std::map<std::string, double> uss_mib_by_process(const std::set<pid_t>& pids) { return by_process(pids, uss_mib); }

}  // namespace tt::bench
