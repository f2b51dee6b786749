#include "src/auth/url.h"

#include <curl/curl.h>

#include "core/owned.h"

namespace tt::auth {
namespace {

std::optional<std::string> part(CURLU* url, CURLUPart which) {
  char* text = nullptr;
  const bool read = curl_url_get(url, which, &text, 0) == CURLUE_OK;
  Owned<char, curl_free> owned(text);
  if (!read || !owned) return std::nullopt;
  return std::string(owned.get());
}

}  // namespace

bool is_loopback_host(const std::string& host) {
  return host == "localhost" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

Result<UrlParts> parse_url(const std::string& text) {
  Owned<CURLU, curl_url_cleanup> url(curl_url());
  if (!url) return fail("out of memory");
  CURLUcode rc = curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) return fail(curl_url_strerror(rc));
  UrlParts parts;
  parts.scheme = part(url.get(), CURLUPART_SCHEME).value_or("");
  parts.host = part(url.get(), CURLUPART_HOST).value_or("");
  parts.path = part(url.get(), CURLUPART_PATH).value_or("/");
  parts.query = part(url.get(), CURLUPART_QUERY);
  return parts;
}

Status check_origin(const std::string& requested, const std::string& configured) {
  if (requested != configured) {
    return fail("Sign-in requests go only to the configured Tovarin service.");
  }
  auto parts = parse_url(configured);
  bool secure = parts && (parts->scheme == "https" ||
                          (parts->scheme == "http" && is_loopback_host(parts->host)));
  if (!secure) {
    return fail("Sign-in needs an https origin; plain http is allowed only for a loopback address.");
  }
  return {};
}

}  // namespace tt::auth
