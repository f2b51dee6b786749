#pragma once
// The single-instance hand-over: a second launch connects to the running instance's Unix socket,
// sends its working directory, two NUL bytes and its arguments joined by NUL bytes, and exits.
//
// The claim comes first, before any window system starts: a lock beside the socket decides which
// launch runs, whatever the timing; the launch holding it listens, every other one hands over.
// Only this user's listener is sent anything, and only a socket nobody answers on is stale.

#include <filesystem>
#include <functional>
#include <memory>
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

// Hand-overs longer than this are dropped unread.
inline constexpr std::size_t kMaxSecondLaunchBytes = std::size_t{1} << 20;

std::string encode_second_launch(const SecondLaunch& launch);
// Fails on a message without the two-NUL separator.
Result<SecondLaunch> decode_second_launch(const std::string& message);

struct SingleInstanceClaim;

// The running instance's end: the lock, the listening socket, and once served a thread that reads
// each hand-over (this user's only, within a deadline) and passes it on. Destroying it stops the
// thread, removes the socket and releases the lock.
class SingleInstanceListener {
 public:
  struct State;
  explicit SingleInstanceListener(std::unique_ptr<State> state);
  SingleInstanceListener(const SingleInstanceListener&) = delete;
  SingleInstanceListener& operator=(const SingleInstanceListener&) = delete;
  ~SingleInstanceListener();

  // Starts passing hand-overs to `on_launch`, on the listener's own thread; launches that arrived
  // before wait in the queue.
  void serve(std::function<void(SecondLaunch)> on_launch);

 private:
  std::unique_ptr<State> state_;
};

struct SingleInstanceClaim {
  enum class Outcome {
    Primary,     // this launch runs and listens
    HandedOver,  // a running instance took the launch; exit 0
    Alone,       // this launch runs without single instance (the path is not this user's)
    Unanswered,  // a running instance holds the lock but does not take the launch
  };
  Outcome outcome;
  std::unique_ptr<SingleInstanceListener> listener;  // for Primary
  std::string reason;                                // for Alone and Unanswered
};

// Decides whether this launch runs: it takes the lock and listens, or hands `launch` over to the
// instance that holds it (retrying briefly while that one starts up or exits).
SingleInstanceClaim claim_single_instance(const std::filesystem::path& socket_path, const SecondLaunch& launch);

}  // namespace tt::fw
