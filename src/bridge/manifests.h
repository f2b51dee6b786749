#pragma once
// Host manifests: the files that let a browser start this executable as its native-messaging host.

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "src/bridge/browsers.h"
#include "core/result.h"

namespace tt::bridge {

// What a manifest names: the host's executable and the extensions allowed to start it.
struct HostIdentity {
  std::string executable;
  std::vector<std::string> chromium_extension_ids;
  std::string gecko_extension_id;
};

// The running executable with the extension ids of this build; fails with
// "Could not locate this application: " + cause when the executable's path cannot be had.
Result<HostIdentity> current_host();

using HostSource = std::function<Result<HostIdentity>()>;

// The manifest text of a Chromium- or Gecko-family row: compact, keys sorted, no final line break.
std::string manifest_json(const Browser& browser, const HostIdentity& host);

// Writes the browser's manifest into each of its folders, creating them; Safari: nothing to do.
Status bridge_connect(std::string_view id, const HostSource& host = current_host);

// Removes the browser's manifests, except from folders that another installed browser uses.
Status bridge_disconnect(std::string_view id);

// Connects again every browser that has a manifest, so each names the current executable;
// failures go to `log` as one line each.
void refresh_manifests(const HostSource& host, std::ostream& log);
void refresh_manifests();

}  // namespace tt::bridge
