#pragma once
// The sign-in records: what the token and userinfo endpoints answer, and what the commands
// answer to the web interface.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"

namespace tt::auth {

struct Session {
  std::string access_token;
  std::int64_t expires_at = 0;  // Unix seconds
  std::string scope;

  bool operator==(const Session&) const = default;
};

struct TokenError {
  std::string message;
  bool definitive = false;  // the service refused the grant for good
};

struct TokenResponse {
  std::string access_token;
  std::optional<std::string> refresh_token;
  std::optional<std::int64_t> expires_in;
  std::optional<std::string> scope;
};

struct UserInfo {
  std::optional<std::string> name;
  std::optional<std::string> email;
};

// Members in any order, others ignored, null counts as absent; fails with a description that
// names the record ("struct TokenResponse", "struct UserInfo") when the text is not one.
Result<TokenResponse> read_token_response(const std::string& text);
Result<UserInfo> read_userinfo(const std::string& text);

// The Session an answer gives at `now`: lifetime 3600 s and scope "time:read time:write" when
// the answer names none.
Session session_from(const TokenResponse& answer, std::int64_t now);

// Refusals other than 408, 429 and 5xx are definitive.
bool refusal_is_definitive(long status);

// {"access_token", "expires_at", "scope"} and {"name", "email"} (absent as null), in this order.
nlohmann::ordered_json to_json(const Session& session);
nlohmann::ordered_json to_json(const UserInfo& info);

}  // namespace tt::auth
