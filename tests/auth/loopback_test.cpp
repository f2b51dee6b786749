// The loopback listener over real sockets: binding the registered ports and serving the one
// connection the browser makes.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "src/auth/loopback.h"

namespace tt::auth {
namespace {

using namespace std::chrono_literals;

// A port some other program is listening on.
struct BusyPort {
  Socket socket;
  std::uint16_t port = 0;
  BusyPort() {
    auto bound = bind_loopback({0});
    EXPECT_TRUE(bound.ok());
    port = bound->port;
    socket = std::move(bound->listener);
  }
};

Socket connect_to(std::uint16_t port) {
  Socket socket(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    return Socket();
  }
  return socket;
}

std::string read_all(int fd) {
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  return out;
}

LoopbackLimits quick_limits() {
  LoopbackLimits limits;
  limits.wait = 2s;
  limits.poll = 10ms;
  limits.read = 300ms;
  return limits;
}

// A sign-in attempt waiting on a free port, and the browser's connection to it.
struct Attempt {
  std::uint16_t port = 0;
  std::future<Result<std::string>> result;
  Socket browser;
  Attempt() {
    auto bound = bind_loopback({0});
    EXPECT_TRUE(bound.ok());
    port = bound->port;
    result = std::async(std::launch::async, [listener = std::move(bound->listener)]() mutable {
      return wait_for_code(std::move(listener), "S", quick_limits());
    });
    browser = connect_to(port);
  }
};

TEST(BindLoopback, TakesTheFirstFreeRegisteredPort) {
  BusyPort first, second;
  auto free_port = bind_loopback({0});
  ASSERT_TRUE(free_port.ok());
  std::uint16_t third = free_port->port;
  free_port->listener = Socket();

  auto bound = bind_loopback({first.port, second.port, third});
  ASSERT_TRUE(bound.ok()) << bound.error();
  EXPECT_EQ(bound->port, third);
  EXPECT_EQ(bound->redirect_uri, "http://127.0.0.1:" + std::to_string(third) + "/callback");
}

TEST(BindLoopback, AllBusyNamesEveryPort) {
  BusyPort a, b;
  auto bound = bind_loopback({a.port, b.port});
  ASSERT_FALSE(bound.ok());
  EXPECT_EQ(bound.error(), "None of the registered ports [" + std::to_string(a.port) + ", " +
                               std::to_string(b.port) +
                               "] are free. Close whatever is using them and try again.");
}

TEST(WaitForCode, ServesOneRequestLine) {
  struct Case {
    std::string sent;          // bytes the browser sends before closing its side
    std::string result;        // the code, or the error text
    bool ok;
    std::string status_line;   // of the page sent back, empty when none
  } cases[] = {
      {"GET /callback?state=S&code=C HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "C", true, "HTTP/1.1 200 OK"},
      {"GET /callback?state=S&code=C\n", "C", true, "HTTP/1.1 200 OK"},
      {"GET /callback?state=S&code=", "", true, "HTTP/1.1 200 OK"},
      {"GET /callback/?state=S&code=C HTTP/1.1\r\n", "Unexpected path on the loopback listener.", false,
       "HTTP/1.1 400 Bad Request"},
      {"GET /callback?state=X&code=C HTTP/1.1\r\n",
       "The sign-in response did not match this request. Nothing was stored.", false,
       "HTTP/1.1 400 Bad Request"},
      {"GET\r\n", "Malformed request on the loopback listener.", false, "HTTP/1.1 400 Bad Request"},
      // A NUL would cut the target before the state that counts, the last one.
      {std::string("GET /callback?code=C&state=S\0&state=WRONG HTTP/1.1\r\n", 52),
       "Malformed request on the loopback listener.", false, "HTTP/1.1 400 Bad Request"},
      {"", "Malformed request on the loopback listener.", false, "HTTP/1.1 400 Bad Request"},
      {std::string(9000, 'A'), "Could not read the callback request: the request line is longer than 8192 bytes",
       false, ""},
  };
  for (const auto& c : cases) {
    Attempt attempt;
    ASSERT_GE(attempt.browser.fd(), 0);
    int browser = attempt.browser.fd();
    send(browser, c.sent.data(), c.sent.size(), MSG_NOSIGNAL);
    shutdown(browser, SHUT_WR);
    std::string page = read_all(browser);
    auto result = attempt.result.get();
    ASSERT_EQ(result.ok(), c.ok) << c.sent.substr(0, 60);
    EXPECT_EQ(c.ok ? *result : result.error(), c.result);
    if (c.status_line.empty()) {
      EXPECT_EQ(page, "") << c.sent.substr(0, 60);
    } else {
      EXPECT_EQ(page.rfind(c.status_line + "\r\n", 0), 0u) << page.substr(0, 40);
    }
    EXPECT_LT(connect_to(attempt.port).fd(), 0) << "the listener stays closed after one connection";
  }
}

TEST(WaitForCode, SilentOrTricklingConnectionsEndAtTheReadDeadline) {
  for (bool trickle : {false, true}) {
    Attempt attempt;
    ASSERT_GE(attempt.browser.fd(), 0);
    int browser = attempt.browser.fd();
    std::atomic<bool> done{false};
    std::thread dripper([&] {
      while (trickle && !done) {
        send(browser, "G", 1, MSG_NOSIGNAL);
        std::this_thread::sleep_for(20ms);
      }
    });
    auto result = attempt.result.get();
    done = true;
    dripper.join();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Could not read the callback request: Connection timed out (os error 110)");
    EXPECT_EQ(read_all(browser), "") << "no page after a read failure";
  }
}

TEST(WaitForCode, GivesUpWhenNoBrowserComes) {
  auto bound = bind_loopback({0});
  ASSERT_TRUE(bound.ok());
  std::uint16_t port = bound->port;
  LoopbackLimits limits = quick_limits();
  limits.wait = 150ms;
  auto result = wait_for_code(std::move(bound->listener), "S", limits);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Timed out waiting for the browser to finish signing in.");
  EXPECT_LT(connect_to(port).fd(), 0);
}

}  // namespace
}  // namespace tt::auth
