#pragma once
#include <string>
#include <vector>

namespace tt::bridge {

// True when the arguments are those a browser passes to its native-messaging host.
bool is_host_invocation(const std::vector<std::string>& args);

// Runs the native-messaging message loop on standard input and output; returns the exit status.
int run_host(const std::vector<std::string>& args);

}  // namespace tt::bridge
