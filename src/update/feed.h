#pragma once
// The release feed as the updater uses it: the request address, the answer's release manifest and
// whether it offers an update. Pure; any thread.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace tt::update {

// Where the running build stands: "linux", the processor ("x86_64"), "app" or "deb".
struct Platform {
  std::string target;
  std::string arch;
  std::string bundle_type;
};

struct Release {
  std::string version;                 // without a leading "v"
  std::optional<std::string> notes;
  std::optional<std::string> pub_date; // RFC 3339, as the feed wrote it
  std::string url;
  std::string signature;               // the signature file in Base64
  nlohmann::json raw;                  // the whole manifest
};

// The endpoint with its placeholders filled in, first in their percent-encoded form, then plain.
std::string feed_url(std::string endpoint, const std::string& current_version, const Platform& platform);
// The manifest's platform keys, most specific first: "linux-x86_64-app", "linux-x86_64".
std::vector<std::string> platform_keys(const Platform& platform);

bool is_rfc3339(const std::string& text);

// Reads a 2xx answer's body: the release it describes, whatever its version.
Result<Release> parse_release(const std::string& body, const Platform& platform);
// The release when it is newer than `current_version`, else none.
Result<std::optional<Release>> offered(Release release, const std::string& current_version);

}  // namespace tt::update
