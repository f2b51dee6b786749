#include "src/bridge/host_mode.h"

namespace tt::bridge {

bool is_host_invocation(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a == "--nm-host") return true;
  return false;
}

int run_host(const std::vector<std::string>&) { return 0; }

}  // namespace tt::bridge
