#include "framework/restart.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace tt::fw {

std::filesystem::path executable_path() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path("/proc/self/exe") : path;
}

std::vector<std::string> restart_arguments(const std::vector<std::string>& args, const std::vector<std::string>& schemes) {
  auto is_link = [&](const std::string& arg) {
    return std::any_of(schemes.begin(), schemes.end(), [&](const std::string& scheme) {
      if (arg.size() <= scheme.size() || arg[scheme.size()] != ':') return false;
      for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(arg[i])) != scheme[i]) return false;
      return true;
    });
  };
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < args.size(); ++i)
    if (i == 0 || !is_link(args[i])) kept.push_back(args[i]);
  return kept;
}

}  // namespace tt::fw
