#pragma once
// HTTPS requests of the sign-in: libcurl with bounded waits, no redirects, proxies from the
// environment, and a cap on how much of an answer is read.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace tt::auth {

struct HttpLimits {
  std::chrono::milliseconds connect{10'000};
  std::chrono::milliseconds total{30'000};
  std::size_t max_body = 1 << 20;
};

struct HttpRequest {
  std::string method;                // "GET" or "POST"
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::string body;
};

struct HttpResponse {
  long status = 0;
  std::string content_type;
  std::string body;
  // Set when a status arrived but the body could not be read whole (transfer failure, or
  // larger than the cap); `body` then holds what arrived.
  std::optional<std::string> body_error;
};

// Fails with the client's description when no status arrives (name lookup, connection, TLS,
// time-out). Redirects are answers like any other: they are never followed.
Result<HttpResponse> http_send(const HttpRequest& request, const HttpLimits& limits);

// The status as three digits, a space and the standard reason phrase ("400 Bad Request"), or
// "<unknown status code>" in place of a phrase the code does not have.
std::string status_text(long status);

}  // namespace tt::auth
