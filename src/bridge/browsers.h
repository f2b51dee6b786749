#pragma once
// The browsers the bridge supports: where their host manifests go, how their application is found,
// and which page installs the companion extension.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tt::bridge {

enum class Family : std::uint8_t { Chromium = 0, Gecko = 1, Safari = 2 };

// "chromium", "gecko" or "safari".
std::string_view family_text(Family family);

inline constexpr std::string_view kHostName = "ai.morvik.tovarin_time";
inline constexpr std::string_view kManifestFileName = "ai.morvik.tovarin_time.json";

// The companion extension's Chromium-family ids; the store lists the second, the Edge store the third.
inline constexpr std::string_view kChromiumExtensionIds[] = {
    "abkdmpfocgnhiejlpkbdamcfoghniejl",
    "cemgaopbkhdjfilnmcpegaokbdhjflin",
    "fhbkncaopmdgeijlhfkbnacpomgdiejl",
};

struct Browser {
  std::string_view id;
  std::string_view name;
  std::vector<std::string_view> mac_dirs;
  // Manifest folders relative to HOME; their order is the order of writes and removals.
  std::vector<std::string_view> linux_dirs;
  std::vector<std::string_view> windows_keys;
  std::string_view mac_app;
  // The app key of the browser's tab reports.
  std::string_view mac_bundle_id;
  std::vector<std::string_view> windows_exes;
  // Executable names looked up in the program folders (see app_launcher).
  std::vector<std::string_view> linux_exes;
  std::string_view windows_process;
  // Paths of the browser's own binary as /proc/PID/exe shows a running browser.
  std::vector<std::string_view> linux_process;
  std::string install_url;
  Family family;
  bool storeless;

  // HOME/<folder>/ai.morvik.tovarin_time.json for each manifest folder; empty without HOME.
  std::vector<std::string> manifest_paths() const;
  // The browser's executable, from /usr/bin, /usr/local/bin, then HOME/.local/bin; none when absent.
  std::optional<std::string> app_launcher() const;
  // True when one of the manifest files exists.
  bool connected_here() const;
};

// The fifteen supported browsers in table order.
std::span<const Browser> browsers();

// The row whose id equals `id` exactly, or null.
const Browser* find(std::string_view id);

// The bundle identifier of the browser whose binary is `image` (a /proc/PID/exe target), or none.
std::optional<std::string> bundle_id_for_image(std::string_view image);

// True when the status of `path` can be read, following symbolic links.
bool path_exists(const std::string& path);

// HOME when it is set and not empty.
std::optional<std::string> home_dir();

// `base` and `part` joined by one separator.
std::string join_path(std::string_view base, std::string_view part);

}  // namespace tt::bridge
