/*
 * Checks how several launches of the program settle on one running instance through a Unix socket
 * and a lock file. claim_single_instance answers Primary with a listener, HandedOver when the
 * launch was passed to the running instance, or Alone when it runs without either. A primary
 * receives launches once serve is called, and gives up its place when the listener is destroyed.
 * The tests use real sockets, forked processes and, as root, a second user, with a fresh temporary
 * folder for each claim test.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "framework/single_instance.h"

namespace tt::fw {
namespace {

using namespace std::string_literals;
using Outcome = SingleInstanceClaim::Outcome;
namespace fs = std::filesystem;

// A folder of its own for the socket and its lock.
class SocketDir {
 public:
  // mkdtemp gives access to the owner only, so a test that lets another user bind a socket in here
  // must widen the permissions first.
  SocketDir() {
    char name[] = "/tmp/tt-single-instance.XXXXXX";
    path_ = ::mkdtemp(name);
  }
  ~SocketDir() { fs::remove_all(path_); }
  fs::path socket() const { return path_ / "si.sock"; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Launches a listener passed on, in order.
class Received {
 public:
  // Launches arrive while the test's own thread sits in wait_for, so the list is guarded by the
  // mutex and each arrival wakes the waiter.
  std::function<void(SecondLaunch)> sink() {
    return [this](SecondLaunch launch) {
      std::lock_guard lock(mutex_);
      launches_.push_back(std::move(launch));
      changed_.notify_all();
    };
  }
  // Returns a copy of what has arrived, even when the limit runs out first. The result can be
  // shorter or longer than count, so callers check its size.
  std::vector<SecondLaunch> wait_for(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return launches_.size() >= count; });
    return launches_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<SecondLaunch> launches_;
};

// Connects without going through claim_single_instance, so a test can stay silent or send messages
// that a normal launch would not.
int raw_connect(const fs::path& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  return fd;
}

// The message has no length field; closing the socket marks its end. MSG_NOSIGNAL turns a hang-up
// by the listener, as may happen with an overlong message, into an error instead of a signal that
// would kill the test.
void raw_send(int fd, const std::string& message) {
  for (std::size_t sent = 0; sent < message.size();) {
    ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

TEST(SingleInstance, SocketPathFromTheIdentifier) {
  // Dots and dashes both become underscores, so identifiers that differ only in these would share
  // a socket.
  EXPECT_EQ(single_instance_socket("ai.morvik.tovarin.time"), "/tmp/ai_morvik_tovarin_time_si.sock");
  EXPECT_EQ(single_instance_socket("a-b.c"), "/tmp/a_b_c_si.sock");
}

TEST(SingleInstance, MessageIsDirectoryTwoNulsAndNulJoinedArguments) {
  SecondLaunch launch{"/home/u", {"/usr/bin/tovarin-time", "tovarin-time://entry?day=2025-03-04"}};
  auto message = encode_second_launch(launch);
  // The s suffix keeps the whole literal; without it the text would end at the first NUL.
  EXPECT_EQ(message, "/home/u\0\0/usr/bin/tovarin-time\0tovarin-time://entry?day=2025-03-04"s);
  auto decoded = decode_second_launch(message);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, launch);
}

TEST(SingleInstance, DecodesEdgeCases) {
  struct Case {
    std::string message;
    SecondLaunch expected;
  };
  // The first double NUL ends the directory, and after it each NUL separates two arguments. So
  // "a\0\0b" holds an empty argument in the middle and "a\0" an empty one at the end, while
  // nothing after the double NUL means no arguments.
  const Case cases[] = {
      {"/\0\0"s, {"/", {}}},
      {"\0\0a"s, {"", {"a"}}},
      {"/w\0\0a\0\0b"s, {"/w", {"a", "", "b"}}},
      {"/w\0\0a\0"s, {"/w", {"a", ""}}},
  };
  for (const auto& c : cases) {
    auto decoded = decode_second_launch(c.message);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, c.expected);
  }
  // With no double NUL, the end of the directory is unknown. One text has no NUL and the other a
  // single one.
  EXPECT_FALSE(decode_second_launch("/home/u"));
  EXPECT_FALSE(decode_second_launch("/home/u\0a"s));
}

TEST(SingleInstance, LaunchesAtOnceGiveExactlyOneInstanceThatGetsEveryHandOver) {
  SocketDir dir;
  constexpr int kLaunches = 24;
  // Serves as the starting signal. A read on the pipe returns only when the last write end is
  // closed, so each child closes its own copy first and the parent's close then releases them
  // together.
  int barrier[2];
  ASSERT_EQ(::pipe(barrier), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kLaunches; ++i) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child > 0) {
      children.push_back(child);
      continue;
    }
    ::close(barrier[1]);
    char byte;
    (void)!::read(barrier[0], &byte, 1);  // all start together when the parent closes its end
    auto claim = claim_single_instance(dir.socket(), {"/", {"tovarin-time", std::to_string(i)}});
    // The exit status carries the result: the outcome itself here, or 100 plus the number of
    // launches received for the primary. _exit also skips the destructor of SocketDir, which would
    // delete the folder while other children use it.
    if (claim.outcome != Outcome::Primary) ::_exit(static_cast<int>(claim.outcome));
    // A busy start-up: hand-overs wait in the queue until the instance serves.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Received received;
    claim.listener->serve(received.sink());
    ::_exit(100 + static_cast<int>(received.wait_for(kLaunches - 1).size()));
  }
  ::close(barrier[0]);
  ::close(barrier[1]);
  std::map<int, int> statuses;
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    ++statuses[WIFEXITED(status) ? WEXITSTATUS(status) : -1];
  }
  // Of 24 launches, 23 hand over and one ends with 100 + 23 = 123, so there was one primary and it
  // received each of the others. A child killed by a signal would appear under -1.
  const std::map<int, int> expected{{static_cast<int>(Outcome::HandedOver), kLaunches - 1}, {100 + kLaunches - 1, 1}};
  EXPECT_EQ(statuses, expected);
}

TEST(SingleInstance, HandsOverToTheHolderAndReplacesOnlyASocketNobodyAnswers) {
  SocketDir dir;
  {
    // Left behind by an instance that died: bound, never listening.
    int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, dir.socket().c_str());
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
  }
  // The socket file exists but nobody listens on it, so the claim replaces it and becomes primary.
  auto first = claim_single_instance(dir.socket(), {"/a", {"one"}});
  ASSERT_EQ(first.outcome, Outcome::Primary) << first.reason;
  // Group and others must have no access to the socket, whatever the umask of the test run.
  EXPECT_EQ(fs::status(dir.socket()).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  Received received;
  first.listener->serve(received.sink());

  const SecondLaunch second_launch{"/b", {"tovarin-time", "tovarin-time://entry?day=2025-03-04"}};
  EXPECT_EQ(claim_single_instance(dir.socket(), second_launch).outcome, Outcome::HandedOver);
  EXPECT_EQ(received.wait_for(1), std::vector<SecondLaunch>{second_launch});

  // Destroying the listener removes the socket file and frees the place, so the next claim is
  // primary again.
  first.listener.reset();
  EXPECT_FALSE(fs::exists(dir.socket()));
  EXPECT_EQ(claim_single_instance(dir.socket(), {"/c", {}}).outcome, Outcome::Primary);
}

TEST(SingleInstance, DropsOverlongHandOversAndDoesNotWaitOnIdleOnes) {
  SocketDir dir;
  auto claim = claim_single_instance(dir.socket(), {"/", {}});
  ASSERT_EQ(claim.outcome, Outcome::Primary);
  Received received;
  claim.listener->serve(received.sink());

  // If the listener read one connection to its end before turning to the next, this one would hold
  // up the launches below.
  const int idle = raw_connect(dir.socket());  // sends nothing and stays open
  const std::string header = "/\0\0"s;
  // Exactly at the limit: three header bytes, the rest filled with "a". One byte more must drop
  // the whole message, not shorten it.
  const std::string longest = header + std::string(kMaxSecondLaunchBytes - header.size(), 'a');
  std::vector<std::thread> senders;
  for (const std::string& message : {longest + "a", "/w\0\0after"s, longest}) {
    // The connection is made on this thread, which fixes the order; only the sending moves to a
    // thread, as a long message can block once the socket buffer is full.
    senders.emplace_back([fd = raw_connect(dir.socket()), message] { raw_send(fd, message); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // in this order
  }
  auto launches = received.wait_for(2);
  ::close(idle);
  for (auto& sender : senders) sender.join();
  ASSERT_EQ(launches.size(), 2u);
  // The overlong message was sent first, so it would be in front here if it had been kept.
  EXPECT_EQ(launches[0], (SecondLaunch{"/w", {"after"}}));
  EXPECT_EQ(launches[1].args.at(0).size(), kMaxSecondLaunchBytes - header.size());
}

// Another local user's socket at the path gets nothing, and the launch runs on its own.
TEST(SingleInstance, SendsNothingToAnotherUsersListener) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  SocketDir dir;
  ::chmod(dir.path().c_str(), 01777);
  // Carries one "L" when the other user is listening, and then whatever that user received.
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    // The group must change first, because after setuid the process no longer has the right to
    // change it.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
    int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, dir.socket().c_str());
    ::umask(0);
    // With the umask cleared, the socket's permissions cannot be what keeps the launch from
    // sending.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 8) != 0) ::_exit(1);
    (void)!::write(report[1], "L", 1);  // listening
    std::string got;
    pollfd wait{listener, POLLIN, 0};
    // The wait is limited so that the child ends, and closes its end of the pipe, even if nobody
    // connects.
    if (::poll(&wait, 1, 3000) == 1) {
      int connection = ::accept(listener, nullptr, nullptr);
      char buffer[4096];
      for (ssize_t n; (n = ::read(connection, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
    }
    (void)!::write(report[1], got.data(), got.size());
    ::_exit(0);
  }
  ::close(report[1]);
  char ready = 0;
  // If the child fails before it listens, its end of the pipe closes and the read returns 0, so
  // the test fails here instead of hanging.
  ASSERT_EQ(::read(report[0], &ready, 1), 1);
  auto claim = claim_single_instance(dir.socket(), {"/home/u", {"tovarin-time", "tovarin-time://secret"}});
  EXPECT_EQ(claim.outcome, Outcome::Alone);
  EXPECT_EQ(claim.listener, nullptr);
  std::string got;
  char buffer[4096];
  // Reads until the child has exited. An empty result means that not one byte of the launch
  // reached the other user.
  for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
  ::close(report[0]);
  ::waitpid(other, nullptr, 0);
  EXPECT_EQ(got, "");
}

TEST(SingleInstance, AnotherUsersLockLeavesTheLaunchAlone) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  SocketDir dir;
  fs::path lock = dir.socket();
  // += adds to the file name, giving "si.sock.lock"; the / operator would start a new path part
  // instead.
  lock += ".lock";
  { std::ofstream{lock}; }
  ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
  EXPECT_EQ(claim_single_instance(dir.socket(), {"/", {}}).outcome, Outcome::Alone);
  // The launch must not go on to create the socket when the lock belongs to someone else.
  EXPECT_FALSE(fs::exists(dir.socket()));
}

}  // namespace
}  // namespace tt::fw
