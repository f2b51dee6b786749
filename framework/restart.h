#pragma once
// What a restart starts: the executable by the path it had at start (after an update replaced the
// application folder, that path holds the new version, while /proc/self/exe is the old, deleted
// file), with the launch arguments minus links of the application's own schemes.

#include <filesystem>
#include <string>
#include <vector>

namespace tt::fw {

// The running executable's path; read once at start, before anything can replace it.
std::filesystem::path executable_path();

std::vector<std::string> restart_arguments(const std::vector<std::string>& args, const std::vector<std::string>& schemes);

}  // namespace tt::fw
