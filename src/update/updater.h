#pragma once
// The self-update plugin behind the page's updater operations: checks the release feed, downloads
// and verifies the archive (or package) and puts it in place, one install at a time. Each
// operation answers from a worker thread; progress goes to every window as "updater:progress"
// {rid, event, data} and a finished install as "updater:installed" {version}.

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/app.h"
#include "src/update/feed.h"

namespace tt::update {

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string public_key;       // the key file in Base64
  std::string current_version;
  Platform platform;
  std::filesystem::path folder;  // the application folder the executable runs from
  std::filesystem::path download_root;
  // Prefix that runs the install helper with administrator rights.
  std::vector<std::string> elevate = {"pkexec"};
  std::function<void(const std::string& event, const fw::Json& payload)> emit;
};

class SelfUpdater : public fw::Updater, public std::enable_shared_from_this<SelfUpdater> {
 public:
  explicit SelfUpdater(UpdaterConfig config);
  void handle(const std::string& operation, const fw::Json& args, fw::Resolver resolver) override;

  // Blocking forms of the operations (what the workers run).
  Result<std::optional<fw::Json>> check();
  Status download_and_install(std::uint64_t rid);

 private:
  struct Downloaded;
  Result<std::shared_ptr<Downloaded>> download(std::uint64_t rid);
  Status install(std::uint64_t rid);
  Status finish_install(const Release& release, std::shared_ptr<Downloaded> file);
  Status put_in_place(const Release& release, const Downloaded& file);
  bool already_installed(const Release& release) const;
  Result<Release> pending(std::uint64_t rid) const;
  void progress(std::uint64_t rid, const std::string& event, const fw::Json& data) const;

  UpdaterConfig config_;
  mutable std::mutex mutex_;
  std::uint64_t next_rid_ = 1;
  std::map<std::uint64_t, Release> pending_;
  std::map<std::uint64_t, std::shared_ptr<Downloaded>> downloaded_;
  std::optional<std::string> installed_version_;
  std::atomic<bool> installing_{false};
};

// The platform of this build: "linux", the processor, "deb" for the Debian package, else "app".
Platform this_platform(const std::string& package_kind);

// Installs the self-update plugin of this build on the App: the configured feed and key, the
// application folder the executable runs from, progress and installs sent as events.
void register_updater(fw::App& app, std::vector<std::string> endpoints, std::string public_key,
                      std::string current_version);

}  // namespace tt::update
