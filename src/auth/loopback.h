#pragma once
// The loopback listener the browser is sent back to: one TCP socket on 127.0.0.1, one
// connection served, one request line read.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"

namespace tt::auth {

// Socket descriptor of one side of the listener, closed when it goes.
class Socket {
 public:
  explicit Socket(int fd = -1) : fd_(fd) {}
  Socket(Socket&& other) noexcept : fd_(other.release()) {}
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket();

  int fd() const { return fd_; }
  int release();

 private:
  int fd_;
};

struct Loopback {
  Socket listener;
  std::uint16_t port = 0;
  std::string redirect_uri;  // "http://127.0.0.1:" + port + "/callback"
};

struct LoopbackLimits {
  std::chrono::milliseconds wait{300'000};  // for the browser's connection
  std::chrono::milliseconds poll{100};      // between accept attempts
  std::chrono::milliseconds read{5'000};    // for the whole request line
  std::size_t max_line = 8192;
};

// The first of `ports` that binds on 127.0.0.1 (port 0 takes any free one), or the all-busy
// text listing `ports`.
Result<Loopback> bind_loopback(const std::vector<std::uint16_t>& ports);

// Serves the first connection on `listener`: reads its request line, answers it with the
// success or failure page and yields the authorization code. Takes the listener and closes it.
Result<std::string> wait_for_code(Socket listener, const std::string& expected_state,
                                  const LoopbackLimits& limits);

// "description (os error N)" for an errno value.
std::string os_error(int code);

}  // namespace tt::auth
