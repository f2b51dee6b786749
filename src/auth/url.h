#pragma once
// Absolute URLs taken apart, and the rule for where sign-in requests may go.

#include <optional>
#include <string>

#include "core/result.h"

namespace tt::auth {

struct UrlParts {
  std::string scheme;                // lower case
  std::string host;                  // an IPv6 address keeps its brackets
  std::string path;                  // "/" when the URL has none
  std::optional<std::string> query;  // without the "?", still encoded
};

// Parses an absolute URL; fails with the parser's description.
Result<UrlParts> parse_url(const std::string& text);

// localhost, 127.0.0.0/8 or [::1].
bool is_loopback_host(const std::string& host);

// Sign-in requests go only to `configured` (the build's service origin), and over plain http
// only when that origin is a loopback address.
Status check_origin(const std::string& requested, const std::string& configured);

}  // namespace tt::auth
