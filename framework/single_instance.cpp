#include "framework/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

#include "core/os_error.h"

namespace tt::fw {

namespace {

using Clock = std::chrono::steady_clock;

// How long a launch keeps trying to reach the instance that holds the lock while that one starts
// up or exits, and how often.
constexpr auto kHandOverPatience = std::chrono::seconds(5);
constexpr auto kHandOverRetry = std::chrono::milliseconds(10);
// How long one hand-over may take to arrive in full.
constexpr auto kReadDeadline = std::chrono::seconds(2);

// An owned file descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

std::optional<sockaddr_un> unix_address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.native().size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, path.c_str(), path.native().size());
  return address;
}

bool same_user(int socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// Who listens at the path: this user's instance, someone else, or nobody.
enum class Peer { Ours, Foreign, Nobody };

std::pair<Peer, Fd> connect_to(const sockaddr_un& address) {
  Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) return {Peer::Nobody, Fd()};
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return {errno == EACCES || errno == EPERM ? Peer::Foreign : Peer::Nobody, Fd()};
  if (!same_user(socket.get())) return {Peer::Foreign, Fd()};
  return {Peer::Ours, std::move(socket)};
}

bool send_all(int socket, const std::string& message) {
  for (std::size_t sent = 0; sent < message.size();) {
    ssize_t n = ::send(socket, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Waits for `fd` to be readable until the deadline; false on the deadline or a stop request.
bool readable(int fd, int stop, Clock::time_point deadline) {
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd fds[] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
    int n = ::poll(fds, 2, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || fds[1].revents) return false;
    return true;
  }
}

// One hand-over read to its end; nothing for one that is too long, too slow or cut off.
std::optional<std::string> read_hand_over(int connection, int stop) {
  const auto deadline = Clock::now() + kReadDeadline;
  std::string message;
  char buffer[16384];
  for (;;) {
    if (!readable(connection, stop, deadline)) return std::nullopt;
    ssize_t n = ::read(connection, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return message;
    if (message.size() + static_cast<std::size_t>(n) > kMaxSecondLaunchBytes) return std::nullopt;
    message.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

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

// Members in release order: the thread stops first, the lock goes last.
struct SingleInstanceListener::State {
  Fd lock;
  std::filesystem::path path;
  Fd socket;
  Fd stop_read;
  Fd stop_write;
  std::thread thread;

  void accept_loop(const std::function<void(SecondLaunch)>& on_launch) const {
    for (;;) {
      pollfd fds[] = {{socket.get(), POLLIN, 0}, {stop_read.get(), POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
      if (fds[1].revents || (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))) return;
      if (!(fds[0].revents & POLLIN)) continue;
      Fd connection(::accept4(socket.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!connection || !same_user(connection.get())) continue;
      auto message = read_hand_over(connection.get(), stop_read.get());
      if (!message) {
        std::fprintf(stderr, "single instance: dropped a second launch that was too long, too slow or cut off\n");
        continue;
      }
      auto launch = decode_second_launch(*message);
      if (launch) on_launch(std::move(*launch));
      else std::fprintf(stderr, "single instance: dropped a malformed second-launch message\n");
    }
  }
};

SingleInstanceListener::SingleInstanceListener(std::unique_ptr<State> state) : state_(std::move(state)) {}

SingleInstanceListener::~SingleInstanceListener() {
  if (state_->thread.joinable()) {
    (void)!::write(state_->stop_write.get(), "x", 1);
    state_->thread.join();
  }
  // Refused from here on, so a launch now waits for the lock instead of being queued and lost.
  state_->socket = Fd();
  ::unlink(state_->path.c_str());
}

void SingleInstanceListener::serve(std::function<void(SecondLaunch)> on_launch) {
  int stop[2];
  if (state_->thread.joinable() || ::pipe2(stop, O_CLOEXEC) != 0) return;
  state_->stop_read = Fd(stop[0]);
  state_->stop_write = Fd(stop[1]);
  state_->thread = std::thread([state = state_.get(), on_launch = std::move(on_launch)] { state->accept_loop(on_launch); });
}

namespace {

using Outcome = SingleInstanceClaim::Outcome;

SingleInstanceClaim alone(std::string reason) { return {Outcome::Alone, nullptr, std::move(reason)}; }

// With the lock held and nobody answering: a leftover socket of this user is stale and goes, and
// this launch listens in its place.
SingleInstanceClaim listen_at(Fd lock, const std::filesystem::path& path, const sockaddr_un& address) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode) || info.st_uid != ::getuid()) return alone(path.string() + " is not this user's socket");
    ::unlink(path.c_str());
  }
  Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) return alone(os_error_text(errno));
  const mode_t old_mask = ::umask(0077);
  const bool bound = ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  const int bind_error = errno;
  ::umask(old_mask);
  if (!bound) return alone("could not listen on " + path.string() + ": " + os_error_text(bind_error));
  if (::listen(socket.get(), SOMAXCONN) != 0) {
    const int listen_error = errno;
    ::unlink(path.c_str());
    return alone("could not listen on " + path.string() + ": " + os_error_text(listen_error));
  }
  auto state = std::make_unique<SingleInstanceListener::State>();
  state->lock = std::move(lock);
  state->path = path;
  state->socket = std::move(socket);
  return {Outcome::Primary, std::make_unique<SingleInstanceListener>(std::move(state)), {}};
}

}  // namespace

SingleInstanceClaim claim_single_instance(const std::filesystem::path& socket_path, const SecondLaunch& launch) {
  auto address = unix_address(socket_path);
  if (!address) return alone(socket_path.string() + " is too long for a socket");
  auto lock_path = socket_path;
  lock_path += ".lock";
  Fd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  struct stat info {};
  if (!lock || ::fstat(lock.get(), &info) != 0 || info.st_uid != ::getuid())
    return alone(lock_path.string() + " is not this user's lock");

  const std::string message = encode_second_launch(launch);
  const auto give_up = Clock::now() + kHandOverPatience;
  do {
    const bool holder = ::flock(lock.get(), LOCK_EX | LOCK_NB) == 0;
    // Whoever holds the lock, an instance that answers takes the launch.
    auto [peer, connection] = connect_to(*address);
    if (peer == Peer::Foreign) return alone("the socket " + socket_path.string() + " is not this user's; sent nothing");
    if (peer == Peer::Ours && send_all(connection.get(), message)) return {Outcome::HandedOver, nullptr, {}};
    if (holder && peer == Peer::Nobody) return listen_at(std::move(lock), socket_path, *address);
    if (holder) ::flock(lock.get(), LOCK_UN);
    // The holder is starting up (not yet listening) or exiting (no longer): wait for either.
    std::this_thread::sleep_for(kHandOverRetry);
  } while (Clock::now() < give_up);
  return {Outcome::Unanswered, nullptr, "the running instance does not answer on " + socket_path.string()};
}

}  // namespace tt::fw
