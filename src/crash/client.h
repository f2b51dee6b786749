#pragma once
// The crash-report client: one session per run (started with the client, ended at the exit
// request, marked crashed by the report of a native crash on the next start), native crash
// files, and the error events the web views forward. Everything it sends is scrubbed first.
// Sends run on worker threads; the methods may be called from any thread.

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "core/result.h"
#include "framework/extensions.h"
#include "src/crash/dsn.h"
#include "src/crash/envelope.h"

namespace tt::crash {

struct ClientSettings {
  std::string dsn;
  std::string release;      // "tovarin-time@" + version
  std::string environment;  // "production"
  std::filesystem::path data_dir;
};

inline constexpr const char* kCrashFileName = "crash-report.txt";

class CrashClient : public fw::CrashReporter, public std::enable_shared_from_this<CrashClient> {
 public:
  // Installs the crash handler, then sends a crash the last run left and this run's session.
  static Result<std::shared_ptr<CrashClient>> start(ClientSettings settings);

  // An error event from a web view: its exception and message are kept, the rest is ours.
  void forward_envelope(const fw::Json& event) override;
  void add_breadcrumb(const fw::Json& breadcrumb) override;
  // Once the windows exist: the crash handler again, over the web engine's.
  void claim_signals() const;
  // The session's end at the exit request; waits at most a few seconds.
  void end_session();

  // Sends one envelope; blocking, for at most `limit`.
  Status send(const std::vector<Item>& items, std::chrono::milliseconds limit = std::chrono::milliseconds(8000)) const;

 private:
  CrashClient(ClientSettings settings, Dsn dsn);
  Json session(const std::string& status, bool init) const;
  Json base_event(const std::string& platform, const std::string& level) const;
  void send_later(std::vector<Item> items) const;
  void send_pending_crash_and_session() const;

  ClientSettings settings_;
  Dsn dsn_;
  std::string session_id_;
  long long started_ms_ = 0;
  mutable std::mutex mutex_;
  std::deque<Json> breadcrumbs_;
  std::atomic<int> forwarded_{0};
  std::atomic<int> errors_{0};
};

}  // namespace tt::crash
