#include "src/auth/loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "src/auth/callback.h"

namespace tt::auth {
namespace {

using Clock = std::chrono::steady_clock;

// Reads the current flags first so that only O_NONBLOCK changes. On false, errno still holds the
// fcntl error, which both callers report.
bool set_blocking(int fd, bool blocking) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return fcntl(fd, F_SETFL, flags) == 0;
}

std::string port_list(const std::vector<std::uint16_t>& ports) {
  std::string out = "[";
  for (std::size_t i = 0; i < ports.size(); ++i) {
    if (i) out += ", ";
    out += std::to_string(ports[i]);
  }
  return out + "]";
}

Result<Loopback> bind_port(std::uint16_t port) {
  Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.fd() < 0) return fail(os_error(errno));
  int on = 1;
  // Lets the port be bound again while connections from an earlier sign-in linger in TIME_WAIT.
  setsockopt(socket.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(socket.fd(), 128) != 0) {
    // The error text is built before `socket` is destroyed, so the close cannot disturb errno.
    return fail(os_error(errno));
  }
  socklen_t length = sizeof address;
  // Reads the port back because port 0 lets the kernel choose one; the redirect address must carry
  // the real number.
  if (getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return fail(os_error(errno));
  }
  Loopback bound;
  bound.port = ntohs(address.sin_port);
  bound.redirect_uri = "http://127.0.0.1:" + std::to_string(bound.port) + "/callback";
  bound.listener = std::move(socket);
  return bound;
}

// The request line up to and including its line feed (or what came before the peer closed).
Result<std::string> read_request_line(int fd, const LoopbackLimits& limits) {
  // One deadline covers the whole line, so a peer sending a byte at a time cannot extend it.
  const auto deadline = Clock::now() + limits.read;
  std::string line;
  char buffer[1024];
  while (line.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd waiting{fd, POLLIN, 0};
    int ready = left.count() > 0 ? poll(&waiting, 1, static_cast<int>(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return fail(os_error(errno));
    if (ready == 0) return fail(os_error(ETIMEDOUT));
    // Stays above zero on later passes because the check below returns once max_line bytes hold no
    // line feed. With no room, recv would return 0 and look like a closed peer.
    std::size_t room = limits.max_line - line.size();
    ssize_t n = recv(fd, buffer, std::min(room, sizeof buffer), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(os_error(errno));
    if (n == 0) return line;
    line.append(buffer, static_cast<std::size_t>(n));
    if (line.size() >= limits.max_line && line.find('\n') == std::string::npos) {
      return fail("the request line is longer than " + std::to_string(limits.max_line) + " bytes");
    }
  }
  // Drops whatever arrived after the first line feed, such as the start of the headers.
  line.erase(line.find('\n') + 1);
  return line;
}

// Splits on runs of whitespace and yields no empty words: "GET /callback HTTP/1.1\r\n" gives
// three, the second being the request target.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (i < line.size()) {
    while (i < line.size() && space(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !space(line[i])) ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Gives up quietly on an error, since the page does not affect the sign-in result. MSG_NOSIGNAL
// turns a closed peer into an error return instead of a SIGPIPE.
void send_all(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// Reads and checks the request of an accepted connection and answers it.
Result<std::string> serve(Socket connection, const std::string& expected_state,
                          const LoopbackLimits& limits) {
  // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us.
  timeval timeout{};
  timeout.tv_sec = static_cast<time_t>(limits.read.count() / 1000);
  timeout.tv_usec = static_cast<suseconds_t>((limits.read.count() % 1000) * 1000);
  if (setsockopt(connection.fd(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0 ||
      !set_blocking(connection.fd(), true)) {
    return fail(os_error(errno));
  }
  auto line = read_request_line(connection.fd(), limits);
  if (!line) return fail("Could not read the callback request: " + line.error());
  auto parts = words(*line);
  // A line with fewer than two words has no target, which also covers a peer that closed without
  // sending anything.
  Result<std::string> code = parts.size() < 2 || line->find('\0') != std::string::npos
                                 ? Result<std::string>(fail("Malformed request on the loopback listener."))
                                 : parse_callback(parts[1], expected_state);
  send_all(connection.fd(),
           callback_response(code ? CallbackPage::success : CallbackPage::failure));
  return code;
}

}  // namespace

// Closes the descriptor held so far before taking the other's; the self check keeps a self-move
// from closing its own.
Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.release();
  }
  return *this;
}

Socket::~Socket() {
  if (fd_ >= 0) close(fd_);
}

int Socket::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

// Uses the returned pointer, not `buffer`, because the GNU strerror_r may return a static string
// and leave the buffer untouched.
std::string os_error(int code) {
  char buffer[256];
  const char* text = strerror_r(code, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(code) + ")";
}

Result<Loopback> bind_loopback(const std::vector<std::uint16_t>& ports) {
  for (std::uint16_t port : ports) {
    if (auto bound = bind_port(port)) return bound;
  }
  return fail("None of the registered ports " + port_list(ports) +
              " are free. Close whatever is using them and try again.");
}

Result<std::string> wait_for_code(Socket listener, const std::string& expected_state,
                                  const LoopbackLimits& limits) {
  if (!set_blocking(listener.fd(), false)) {
    return fail("Could not configure the loopback listener: " + os_error(errno));
  }
  const auto deadline = Clock::now() + limits.wait;
  while (true) {
    // Tried before the deadline is checked, so a connection already queued when time runs out is
    // still served.
    int fd = accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) return serve(Socket(fd), expected_state, limits);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      return fail("Loopback listener failed: " + os_error(errno));
    }
    if (Clock::now() >= deadline) {
      return fail("Timed out waiting for the browser to finish signing in.");
    }
    std::this_thread::sleep_for(limits.poll);
  }
}

}  // namespace tt::auth
