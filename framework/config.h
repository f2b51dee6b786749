#pragma once
// The application configuration compiled into the executable: identity, start windows, security
// policy, local-file scope, deep-link scheme, update feed and key, capability and the web assets.

#include <string>
#include <vector>

#include "framework/app.h"
#include "framework/assets.h"
#include "framework/capability.h"
#include "framework/window.h"
#include "core/result.h"

namespace tt::fw {

struct Context {
  AppInfo info;
  std::vector<WindowOptions> windows;  // created hidden-or-not as configured when the loop starts
  std::string security_policy;         // the page's policy without the script hashes
  std::vector<std::string> local_file_scope;  // patterns such as "$APPDATA/shots/**"
  std::vector<std::string> deep_link_schemes;
  std::vector<std::string> update_endpoints;
  std::string update_public_key;  // the build's update-signing key (Minisign key file in Base64)
  Capability capability;
  const AssetTable* assets = nullptr;
};

// Parses the embedded configuration; the service origin fills its "{service_host}" placeholders.
Result<Context> build_context();
Result<Context> parse_context(const std::string& config_json, const std::string& capability_json,
                              const std::string& service_origin, const AssetTable* assets);

}  // namespace tt::fw
