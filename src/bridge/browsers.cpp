#include "src/bridge/browsers.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace tt::bridge {
namespace {

constexpr std::string_view kMacChrome = "Library/Application Support/Google/Chrome/NativeMessagingHosts";
constexpr std::string_view kMacMozilla = "Library/Application Support/Mozilla/NativeMessagingHosts";
constexpr std::string_view kChrome = ".config/google-chrome/NativeMessagingHosts";
constexpr std::string_view kMozilla = ".mozilla/native-messaging-hosts";
constexpr std::string_view kWinChrome = "HKCU\\Software\\Google\\Chrome\\NativeMessagingHosts";
constexpr std::string_view kWinMozilla = "HKCU\\Software\\Mozilla\\NativeMessagingHosts";

std::string chrome_store_page() {
  return std::string(TOVARIN_CHROME_STORE_ORIGIN) + "/detail/" + std::string(kChromiumExtensionIds[1]);
}
std::string edge_store_page() {
  return std::string(TOVARIN_EDGE_STORE_ORIGIN) + "/addons/detail/" + std::string(kChromiumExtensionIds[2]);
}
std::string gecko_page() { return std::string(TOVARIN_SERVICE_ORIGIN) + "/api/desktop/extension/firefox"; }
std::string download_page() { return std::string(TOVARIN_SERVICE_ORIGIN) + "/download"; }

// One row; the pages of the service (the Gecko rows and Safari) are the storeless ones.
Browser row(Family family, std::string install_url, std::string_view id, std::string_view name,
            std::vector<std::string_view> mac_dirs, std::vector<std::string_view> linux_dirs,
            std::vector<std::string_view> windows_keys, std::string_view mac_app, std::string_view bundle_id,
            std::vector<std::string_view> windows_exes, std::vector<std::string_view> linux_exes,
            std::string_view windows_process, std::vector<std::string_view> linux_process) {
  return Browser{id,
                 name,
                 std::move(mac_dirs),
                 std::move(linux_dirs),
                 std::move(windows_keys),
                 mac_app,
                 bundle_id,
                 std::move(windows_exes),
                 std::move(linux_exes),
                 windows_process,
                 std::move(linux_process),
                 std::move(install_url),
                 family,
                 family != Family::Chromium};
}

std::vector<Browser> make_table() {
  std::vector<Browser> t;
  t.push_back(row(Family::Chromium, chrome_store_page(), "chrome", "Google Chrome", {kMacChrome}, {kChrome},
                  {kWinChrome}, "Google Chrome.app", "com.google.Chrome", {"Google\\Chrome\\Application\\chrome.exe"},
                  {"google-chrome", "google-chrome-stable"}, "chrome.exe", {"/opt/google/chrome/chrome"}));
  t.push_back(row(Family::Chromium, chrome_store_page(), "chrome-beta", "Chrome Beta",
                  {"Library/Application Support/Google/Chrome Beta/NativeMessagingHosts"},
                  {".config/google-chrome-beta/NativeMessagingHosts"}, {kWinChrome}, "Google Chrome Beta.app",
                  "com.google.Chrome.beta", {"Google\\Chrome Beta\\Application\\chrome.exe"}, {"google-chrome-beta"},
                  "chrome.exe", {"/opt/google/chrome-beta/chrome"}));
  t.push_back(row(Family::Chromium, chrome_store_page(), "chrome-dev", "Chrome Dev",
                  {"Library/Application Support/Google/Chrome Dev/NativeMessagingHosts"},
                  {".config/google-chrome-unstable/NativeMessagingHosts"}, {kWinChrome}, "Google Chrome Dev.app",
                  "com.google.Chrome.dev", {"Google\\Chrome Dev\\Application\\chrome.exe"}, {"google-chrome-unstable"},
                  "chrome.exe", {"/opt/google/chrome-unstable/chrome"}));
  t.push_back(row(Family::Chromium, chrome_store_page(), "chrome-canary", "Chrome Canary",
                  {"Library/Application Support/Google/Chrome Canary/NativeMessagingHosts"},
                  {".config/google-chrome-canary/NativeMessagingHosts"}, {kWinChrome}, "Google Chrome Canary.app",
                  "com.google.Chrome.canary", {"Google\\Chrome SxS\\Application\\chrome.exe"}, {"google-chrome-canary"},
                  "chrome.exe", {"/opt/google/chrome-canary/chrome"}));
  t.push_back(row(Family::Chromium, chrome_store_page(), "chromium", "Chromium",
                  {"Library/Application Support/Chromium/NativeMessagingHosts"},
                  {".config/chromium/NativeMessagingHosts"}, {"HKCU\\Software\\Chromium\\NativeMessagingHosts"},
                  "Chromium.app", "org.chromium.Chromium", {"Chromium\\Application\\chrome.exe"},
                  {"chromium", "chromium-browser"}, "chrome.exe",
                  {"/usr/lib/chromium/chromium", "/usr/lib/chromium-browser/chromium-browser"}));
  t.push_back(row(Family::Chromium, edge_store_page(), "edge", "Microsoft Edge",
                  {"Library/Application Support/Microsoft Edge/NativeMessagingHosts"},
                  {".config/microsoft-edge/NativeMessagingHosts"},
                  {"HKCU\\Software\\Microsoft\\Edge\\NativeMessagingHosts"}, "Microsoft Edge.app",
                  "com.microsoft.edgemac", {"Microsoft\\Edge\\Application\\msedge.exe"},
                  {"microsoft-edge", "microsoft-edge-stable"}, "msedge.exe", {"/opt/microsoft/msedge/msedge"}));
  t.push_back(row(Family::Chromium, chrome_store_page(), "brave", "Brave",
                  {"Library/Application Support/BraveSoftware/Brave-Browser/NativeMessagingHosts", kMacChrome},
                  {".config/BraveSoftware/Brave-Browser/NativeMessagingHosts", kChrome},
                  {"HKCU\\Software\\BraveSoftware\\Brave-Browser\\NativeMessagingHosts", kWinChrome},
                  "Brave Browser.app", "com.brave.Browser", {"BraveSoftware\\Brave-Browser\\Application\\brave.exe"},
                  {"brave-browser", "brave-browser-stable"}, "brave.exe", {"/opt/brave.com/brave/brave"}));
  t.push_back(row(Family::Chromium, chrome_store_page(), "vivaldi", "Vivaldi",
                  {"Library/Application Support/Vivaldi/NativeMessagingHosts", kMacChrome},
                  {".config/vivaldi/NativeMessagingHosts", kChrome}, {kWinChrome}, "Vivaldi.app", "com.vivaldi.Vivaldi",
                  {"Vivaldi\\Application\\vivaldi.exe"}, {"vivaldi", "vivaldi-stable"}, "vivaldi.exe",
                  {"/opt/vivaldi/vivaldi-bin"}));
  t.push_back(row(Family::Chromium, chrome_store_page(), "opera", "Opera",
                  {kMacChrome, "Library/Application Support/com.operasoftware.Opera/NativeMessagingHosts"},
                  {kChrome, ".config/opera/NativeMessagingHosts"}, {kWinChrome}, "Opera.app", "com.operasoftware.Opera",
                  {"Opera\\opera.exe"}, {"opera"}, "opera.exe", {"/usr/lib/x86_64-linux-gnu/opera/opera"}));
  t.push_back(row(Family::Chromium, chrome_store_page(), "arc", "Arc",
                  {"Library/Application Support/Arc/User Data/NativeMessagingHosts", kMacChrome}, {kChrome},
                  {kWinChrome}, "Arc.app", "company.thebrowser.Browser", {"Arc\\Arc.exe"}, {}, "Arc.exe", {}));
  t.push_back(row(Family::Gecko, gecko_page(), "firefox", "Firefox", {kMacMozilla}, {kMozilla}, {kWinMozilla},
                  "Firefox.app", "org.mozilla.firefox", {"Mozilla Firefox\\firefox.exe"}, {"firefox", "firefox-esr"},
                  "firefox.exe",
                  {"/usr/lib/firefox/firefox", "/usr/lib/firefox-esr/firefox-esr", "/opt/firefox/firefox"}));
  t.push_back(row(Family::Gecko, gecko_page(), "firefox-dev", "Firefox Developer Edition", {kMacMozilla}, {kMozilla},
                  {kWinMozilla}, "Firefox Developer Edition.app", "org.mozilla.firefoxdeveloperedition",
                  {"Firefox Developer Edition\\firefox.exe"}, {"firefox-developer-edition"}, "firefox.exe",
                  {"/opt/firefox-developer-edition/firefox"}));
  t.push_back(row(Family::Gecko, gecko_page(), "librewolf", "LibreWolf",
                  {"Library/Application Support/LibreWolf/NativeMessagingHosts", kMacMozilla},
                  {".librewolf/native-messaging-hosts", kMozilla},
                  {"HKCU\\Software\\LibreWolf\\NativeMessagingHosts", kWinMozilla}, "LibreWolf.app",
                  "io.gitlab.librewolf-community.librewolf", {"LibreWolf\\librewolf.exe"}, {"librewolf"},
                  "librewolf.exe", {"/usr/share/librewolf/librewolf"}));
  t.push_back(row(Family::Gecko, gecko_page(), "waterfox", "Waterfox",
                  {"Library/Application Support/Waterfox/NativeMessagingHosts", kMacMozilla},
                  {".waterfox/native-messaging-hosts", kMozilla},
                  {"HKCU\\Software\\Waterfox\\NativeMessagingHosts", kWinMozilla}, "Waterfox.app",
                  "net.waterfox.waterfox", {"Waterfox\\waterfox.exe"}, {"waterfox"}, "waterfox.exe",
                  {"/usr/lib/waterfox/waterfox"}));
  // Safari has no Linux build: no manifest folders, no executable, never installed here.
  t.push_back(row(Family::Safari, download_page(), "safari", "Safari", {}, {}, {}, "Safari.app", "com.apple.Safari", {},
                  {}, "", {}));
  return t;
}

const std::vector<Browser>& table() {
  static const std::vector<Browser> rows = make_table();
  return rows;
}

}  // namespace

std::string_view family_text(Family family) {
  switch (family) {
    case Family::Chromium:
      return "chromium";
    case Family::Gecko:
      return "gecko";
    case Family::Safari:
      return "safari";
  }
  return "";
}

std::optional<std::string> home_dir() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  return std::string(home);
}

std::string join_path(std::string_view base, std::string_view part) {
  std::string out(base);
  if (!out.empty() && out.back() != '/') out += '/';
  out += part;
  return out;
}

bool path_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> Browser::manifest_paths() const {
  std::vector<std::string> paths;
  auto home = home_dir();
  if (!home) return paths;
  for (auto dir : linux_dirs) paths.push_back(join_path(join_path(*home, dir), kManifestFileName));
  return paths;
}

std::optional<std::string> Browser::app_launcher() const {
  std::vector<std::string> folders = {"/usr/bin", "/usr/local/bin"};
  if (auto home = home_dir()) folders.push_back(join_path(*home, ".local/bin"));
  for (const auto& folder : folders)
    for (auto exe : linux_exes)
      if (auto path = join_path(folder, exe); path_exists(path)) return path;
  return std::nullopt;
}

bool Browser::connected_here() const {
  for (const auto& path : manifest_paths())
    if (path_exists(path)) return true;
  return false;
}

std::span<const Browser> browsers() { return table(); }

const Browser* find(std::string_view id) {
  for (const auto& row : table())
    if (row.id == id) return &row;
  return nullptr;
}

std::optional<std::string> bundle_id_for_image(std::string_view image) {
  for (const auto& row : table())
    for (auto candidate : row.linux_process)
      if (candidate == image) return std::string(row.mac_bundle_id);
  return std::nullopt;
}

}  // namespace tt::bridge
