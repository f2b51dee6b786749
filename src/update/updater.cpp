#include "src/update/updater.h"

#include <sys/utsname.h>

#include <fstream>
#include <thread>

#include "framework/restart.h"
#include "src/auth/http.h"
#include "src/update/download.h"
#include "src/update/install.h"
#include "src/update/minisign.h"

namespace tt::update {

namespace {

using fw::Json;

constexpr const char* kBusy = "An update is already being installed.";

std::string signature_file_name(const std::string& url) {
  auto path = url.substr(0, url.find_first_of("?#"));
  auto name = path.substr(path.rfind('/') + 1);
  return name.empty() || name == "." || name == ".." ? std::string("update") : name;
}

// Clears the install flag when the install ends, however it ends.
struct InstallSlot {
  std::atomic<bool>& flag;
  ~InstallSlot() { flag.store(false); }
};

}  // namespace

struct SelfUpdater::Downloaded {
  TempFolder folder;
  std::filesystem::path file;
  std::string version;
};

Platform this_platform(const std::string& package_kind) {
  struct utsname name{};
  std::string arch = ::uname(&name) == 0 ? name.machine : "x86_64";
  return {"linux", arch, package_kind == "deb" ? "deb" : "app"};
}

void register_updater(fw::App& app, std::vector<std::string> endpoints, std::string public_key,
                      std::string current_version) {
  UpdaterConfig config;
  config.endpoints = std::move(endpoints);
  config.public_key = std::move(public_key);
  config.current_version = std::move(current_version);
  config.platform = this_platform(TOVARIN_PACKAGE_KIND);
  config.folder = fw::executable_path().parent_path();
  std::error_code error;
  config.download_root = std::filesystem::temp_directory_path(error);
  config.emit = [&app](const std::string& event, const Json& payload) { (void)app.emit(event, payload); };
  app.set_updater(std::make_shared<SelfUpdater>(std::move(config)));
}

SelfUpdater::SelfUpdater(UpdaterConfig config) : config_(std::move(config)) {}

void SelfUpdater::handle(const std::string& operation, const Json& args, fw::Resolver resolver) {
  std::uint64_t rid = 0;
  if (operation != "check") {
    auto it = args.find("rid");
    if (it == args.end() || !it->is_number_unsigned()) return resolver.reject("The argument rid must be an update handle.");
    rid = it->get<std::uint64_t>();
  }
  auto self = shared_from_this();
  std::thread([self, operation, rid, resolver] {
    auto answer = [&](const Status& status) {
      if (status) resolver.resolve(nullptr);
      else resolver.reject(status.error());
    };
    if (operation == "check") {
      auto record = self->check();
      if (!record) return resolver.reject(record.error());
      return resolver.resolve(record->value_or(Json()));
    }
    if (operation == "download_and_install") return answer(self->download_and_install(rid));
    if (operation == "download") {
      auto file = self->download(rid);
      return answer(file ? Status() : Status(fail(file.error())));
    }
    if (operation == "install") return answer(self->install(rid));
    resolver.reject("The updater has no operation " + operation + ".");
  }).detach();
}

Result<std::optional<Json>> SelfUpdater::check() {
  std::string reason = "no update endpoint is configured";
  for (const auto& endpoint : config_.endpoints) {
    auth::HttpRequest request{"GET", feed_url(endpoint, config_.current_version, config_.platform),
                              {"Accept: application/json", "User-Agent: tovarin-time-updater/" + config_.current_version},
                              ""};
    auto response = auth::http_send(request, {});
    if (!response) {
      reason = response.error();
      continue;
    }
    if (response->status == 204) return std::optional<Json>();
    if (response->status < 200 || response->status > 299) {
      reason = "the feed answered " + auth::status_text(response->status);
      continue;
    }
    if (response->body_error) return fail("The update feed’s answer could not be read: " + *response->body_error + ".");
    auto release = parse_release(response->body, config_.platform);
    if (!release) return fail(release.error());
    auto offer = offered(std::move(*release), config_.current_version);
    if (!offer) return fail(offer.error());
    if (!*offer) return std::optional<Json>();
    const Release& r = **offer;
    Json record = {{"currentVersion", config_.current_version},
                   {"version", r.version},
                   {"date", r.pub_date ? Json(*r.pub_date) : Json()},
                   {"body", r.notes ? Json(*r.notes) : Json()},
                   {"rawJson", r.raw}};
    std::lock_guard lock(mutex_);
    record["rid"] = next_rid_;
    pending_.emplace(next_rid_++, r);
    return std::optional<Json>(record);
  }
  return fail("The update feed could not be reached: " + reason + ".");
}

Result<Release> SelfUpdater::pending(std::uint64_t rid) const {
  std::lock_guard lock(mutex_);
  auto it = pending_.find(rid);
  if (it == pending_.end()) return fail("No update with the handle " + std::to_string(rid) + " is pending; check again.");
  return it->second;
}

void SelfUpdater::progress(std::uint64_t rid, const std::string& event, const Json& data) const {
  if (config_.emit) config_.emit("updater:progress", {{"rid", rid}, {"event", event}, {"data", data}});
}

Result<std::shared_ptr<SelfUpdater::Downloaded>> SelfUpdater::download(std::uint64_t rid) {
  auto release = pending(rid);
  if (!release) return fail(release.error());
  std::error_code error;
  std::filesystem::create_directories(config_.download_root, error);
  auto folder = TempFolder::create(config_.download_root, "tovarin-time-update-");
  if (!folder) return fail(folder.error());
  auto file = folder->path() / signature_file_name(release->url);
  auto done = download_file(
      {release->url, {"Accept: application/octet-stream", "User-Agent: tovarin-time-updater/" + config_.current_version}},
      file, [&](const DownloadEvent& event) {
        if (event.kind == DownloadEvent::Started)
          progress(rid, "Started", {{"contentLength", event.content_length ? Json(*event.content_length) : Json()}});
        else if (event.kind == DownloadEvent::Progress)
          progress(rid, "Progress", {{"chunkLength", event.chunk_length}});
        else
          progress(rid, "Finished", Json::object());
      });
  if (!done) return fail(done.error());
  auto downloaded = std::make_shared<Downloaded>(Downloaded{std::move(*folder), file, release->version});
  std::lock_guard lock(mutex_);
  downloaded_[rid] = downloaded;
  return downloaded;
}

Status SelfUpdater::put_in_place(const Release& release, const Downloaded& file) {
  auto key = parse_public_key(config_.public_key);
  if (!key) return fail(key.error());
  auto signature = decode_feed_signature(release.signature);
  if (!signature) return fail(signature.error());
  if (!is_application_folder(config_.folder))
    return fail("Tovarin Time is not running from an installed application folder, so it cannot replace itself.");
  if (config_.platform.bundle_type == "app" && user_can_replace(config_.folder))
    return install_folder(*key, *signature, file.file, config_.folder);
  // The user-side check first, so a bad download never asks for the password.
  if (auto verified = verify_file(*key, *signature, file.file); !verified) return verified;
  const auto signature_path = file.folder.path() / "signature.minisig";
  bool decoded = false;
  std::ofstream(signature_path) << base64_decode(release.signature, decoded);
  std::vector<std::string> command = config_.elevate;
  for (const auto& arg : {(config_.folder / kInstallHelper).string(), file.file.string(), signature_path.string()})
    command.push_back(arg);
  return run_tool(command, "The administrator's install step");
}

Status SelfUpdater::finish_install(const Release& release, std::shared_ptr<Downloaded> file) {
  if (auto placed = put_in_place(release, *file); !placed) return placed;
  {
    std::lock_guard lock(mutex_);
    installed_version_ = release.version;
    for (auto it = downloaded_.begin(); it != downloaded_.end();)
      it = it->second == file ? downloaded_.erase(it) : std::next(it);
  }
  if (config_.emit) config_.emit("updater:installed", {{"version", release.version}});
  return {};
}

bool SelfUpdater::already_installed(const Release& release) const {
  std::lock_guard lock(mutex_);
  return installed_version_ == release.version;
}

Status SelfUpdater::install(std::uint64_t rid) {
  auto release = pending(rid);
  if (!release) return fail(release.error());
  if (already_installed(*release)) return {};
  std::shared_ptr<Downloaded> file;
  {
    std::lock_guard lock(mutex_);
    if (auto it = downloaded_.find(rid); it != downloaded_.end()) file = it->second;
  }
  if (!file) return fail("The update has not been downloaded yet.");
  if (installing_.exchange(true)) return fail(kBusy);
  InstallSlot slot{installing_};
  return finish_install(*release, file);
}

Status SelfUpdater::download_and_install(std::uint64_t rid) {
  auto release = pending(rid);
  if (!release) return fail(release.error());
  if (already_installed(*release)) return {};
  if (installing_.exchange(true)) return fail(kBusy);
  InstallSlot slot{installing_};
  auto file = download(rid);
  if (!file) return fail(file.error());
  return finish_install(*release, *file);
}

}  // namespace tt::update
