#include "src/bridge/manifests.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <random>

#include "core/os_error.h"
#include "core/strict_json.h"

namespace tt::bridge {
namespace {

namespace fs = std::filesystem;

// Replaces `path` with `text` through a fresh file in the same folder and a rename, so a browser
// reading the manifest never sees it half written.
Status write_whole(const std::string& path, const std::string& text) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  const std::string temp = path + ".tmp-" + std::to_string(random());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return fail(os_error_text(errno));
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      return fail(os_error_text(err));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return fail(os_error_text(err));
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return fail(os_error_text(err));
  }
  return {};
}

Json origins(const std::vector<std::string>& ids) {
  Json list = Json::array();
  for (const auto& id : ids) list.push_back("chrome-extension://" + id + "/");
  return list;
}

}  // namespace

Result<HostIdentity> current_host() {
  std::error_code error;
  fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error) return fail("Could not locate this application: " + os_error_text(error));
  HostIdentity host{exe.string(), {}, TOVARIN_GECKO_EXTENSION_ID};
  for (auto id : kChromiumExtensionIds) host.chromium_extension_ids.emplace_back(id);
  return host;
}

std::string manifest_json(const Browser& browser, const HostIdentity& host) {
  Json manifest = {{"description", "Tovarin Time browser bridge"},
                   {"name", kHostName},
                   {"path", host.executable},
                   {"type", "stdio"}};
  if (browser.family == Family::Gecko)
    manifest["allowed_extensions"] = Json::array({host.gecko_extension_id});
  else
    manifest["allowed_origins"] = origins(host.chromium_extension_ids);
  return manifest.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Status bridge_connect(std::string_view id, const HostSource& host) {
  const Browser* browser = find(id);
  if (browser == nullptr) return fail("Unknown browser.");
  if (browser->family == Family::Safari) return {};
  const auto paths = browser->manifest_paths();
  if (paths.empty()) return fail("That browser is not available on this system.");
  auto identity = host();
  if (!identity) return identity.failure();
  const std::string text = manifest_json(*browser, *identity);
  for (const auto& path : paths) {
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    if (error) return fail(os_error_text(error));
    if (auto written = write_whole(path, text); !written) return written;
  }
  return {};
}

Status bridge_disconnect(std::string_view id) {
  const Browser* browser = find(id);
  if (browser == nullptr) return fail("Unknown browser.");
  if (browser->family == Family::Safari) return {};
  const auto paths = browser->manifest_paths();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string_view folder = browser->linux_dirs[i];
    const bool shared = std::any_of(browsers().begin(), browsers().end(), [&](const Browser& other) {
      return other.id != browser->id &&
             std::find(other.linux_dirs.begin(), other.linux_dirs.end(), folder) != other.linux_dirs.end() &&
             other.app_launcher().has_value();
    });
    if (shared) continue;
    if (::unlink(paths[i].c_str()) != 0 && errno != ENOENT) return fail(os_error_text(errno));
  }
  return {};
}

void refresh_manifests(const HostSource& host, std::ostream& log) {
  for (const auto& browser : browsers()) {
    if (!browser.connected_here()) continue;
    if (auto connected = bridge_connect(browser.id, host); !connected)
      log << "bridge: could not refresh " << browser.id << "'s manifest: " << connected.error() << '\n';
  }
}

void refresh_manifests() { refresh_manifests(current_host, std::cerr); }

}  // namespace tt::bridge
