// The Safari extension's native process: one request context on standard input, the items that
// complete it on standard output.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/linux/native.h"
#include "safari/handler.h"
#include "safari/request.h"

namespace {

// A request larger than this is no message.
constexpr std::size_t kLargestRequest = 16u << 20;

std::string read_input() {
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (text.size() + static_cast<std::size_t>(n) > kLargestRequest) return {};
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace

int main() {
  const std::string input = read_input();
  auto request = tt::safari::read_request(input);
  tt::safari::SafariWebExtensionHandler handler(tt::safari::default_system(tt::platform::native::post_shared_signal));
  const std::string answer = handler.begin_request(request.value_or(tt::safari::Request{})).dump() + "\n";
  std::fwrite(answer.data(), 1, answer.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
