#pragma once
// The single-instance hand-over: a second launch connects to the running instance's Unix socket,
// sends its working directory, two NUL bytes and its arguments joined by NUL bytes, and exits.

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"

namespace tt::fw {

struct SecondLaunch {
  std::string cwd;
  std::vector<std::string> args;
  bool operator==(const SecondLaunch&) const = default;
};

// "/tmp/" + identifier with "." and "-" turned into "_" + "_si.sock".
std::filesystem::path single_instance_socket(const std::string& identifier);

std::string encode_second_launch(const SecondLaunch& launch);
// Fails on a message without the two-NUL separator.
Result<SecondLaunch> decode_second_launch(const std::string& message);

}  // namespace tt::fw
