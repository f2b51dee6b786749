#include "framework/single_instance.h"

namespace tt::fw {

std::filesystem::path single_instance_socket(const std::string& identifier) {
  std::string name = identifier;
  for (char& c : name)
    if (c == '.' || c == '-') c = '_';
  return std::filesystem::path("/tmp") / (name + "_si.sock");
}

std::string encode_second_launch(const SecondLaunch& launch) {
  std::string message = launch.cwd;
  message.append(2, '\0');
  for (std::size_t i = 0; i < launch.args.size(); ++i) {
    if (i > 0) message.push_back('\0');
    message += launch.args[i];
  }
  return message;
}

Result<SecondLaunch> decode_second_launch(const std::string& message) {
  auto separator = message.find(std::string(2, '\0'));
  if (separator == std::string::npos) return fail("second-launch message without a separator");
  SecondLaunch launch{message.substr(0, separator), {}};
  auto rest = message.substr(separator + 2);
  if (rest.empty()) return launch;
  std::size_t start = 0;
  for (;;) {
    auto nul = rest.find('\0', start);
    launch.args.push_back(rest.substr(start, nul == std::string::npos ? std::string::npos : nul - start));
    if (nul == std::string::npos) break;
    start = nul + 1;
  }
  return launch;
}

}  // namespace tt::fw
