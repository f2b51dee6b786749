#pragma once
// A process and everything it started, read from /proc: CPU time and memory of the whole tree.

#include <sys/types.h>

#include <map>
#include <set>
#include <string>

namespace tt::bench {

// `root` and every living descendant of it.
std::set<pid_t> process_tree(pid_t root);

// utime + stime of the processes, with the children each has already reaped, in seconds.
double cpu_seconds(const std::set<pid_t>& pids);

// cpu_seconds of each process, summed by process name (its threads that ended included).
std::map<std::string, double> cpu_seconds_by_process(const std::set<pid_t>& pids);

// utime + stime of every thread of the processes, summed by "process name:thread name".
std::map<std::string, double> cpu_seconds_by_thread(const std::set<pid_t>& pids);

// Proportional set size of the processes, in MiB.
double pss_mib(const std::set<pid_t>& pids);

// Unique set size (private clean + private dirty pages) of the processes, in MiB.
double uss_mib(const std::set<pid_t>& pids);

// uss_mib of each process, summed by process name.
std::map<std::string, double> uss_mib_by_process(const std::set<pid_t>& pids);

}  // namespace tt::bench
