#pragma once
// The browser section of the settings window: which browsers this computer has, which are
// connected, and opening the extension's install page.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/strict_json.h"
#include "core/result.h"

namespace tt::bridge {

struct BrowserRow {
  std::string id;
  std::string name;
  std::string family;
  bool installed = false;
  bool connected = false;
  std::optional<std::string> installUrl;
  bool storeless = false;
  std::string appKey;
  bool bundled = false;
};

// The nine keys in field order.
nlohmann::ordered_json to_json(const BrowserRow& row);

// The rows whose application is found or that have manifest folders, in table order.
std::vector<BrowserRow> bridge_browsers();

// True when the folder "PlugIns" beside the executable's folder holds an entry named *.appex.
bool safari_appex_bundled();
bool safari_appex_bundled(const std::filesystem::path& executable);

// Starts `program` with `args`, detached; fails when it cannot be started.
using Launcher = std::function<Status(const std::string& program, const std::vector<std::string>& args)>;
Status launch_detached(const std::string& program, const std::vector<std::string>& args);

// Opens the browser's install page in the browser itself when its application is found, else
// through `open_default` (the desktop's default handler).
Status bridge_open_install(std::string_view id, const std::function<Status(const std::string&)>& open_default,
                           const Launcher& launch = launch_detached);

}  // namespace tt::bridge
