/*
 * Converts between JSON text and the sign-in records. Incoming text goes through read_object,
 * which insists on a JSON object, and then through per-field readers that treat null as absent and
 * report a wrong type by key. session_from turns a token answer's relative lifetime into an
 * absolute expiry, and the to_json overloads write the records out again.
 */
#include "src/auth/records.h"

#include <limits>

#include "src/auth/text.h"

namespace tt::auth {
namespace {

using nlohmann::json;

Result<json> parse_json(const std::string& text) {
  try {
    return json::parse(text);
  } catch (const json::exception& e) {
    std::string message = e.what();
    // Strips the library's prefix: "[json.exception.parse_error.101] parse error at ..." becomes
    // "parse error at ...". Other messages stay whole.
    if (auto end = message.find("] "); message.rfind("[json.exception.", 0) == 0 && end != std::string::npos) {
      message.erase(0, end + 2);
    }
    // The description quotes what it last read, which may be broken UTF-8.
    return fail(valid_utf8(message));
  }
}

// The object of `text`, or why it is not the record `record`.
Result<json> read_object(const std::string& text, const char* record) {
  auto value = parse_json(text);
  if (!value) return value;
  if (!value->is_object()) {
    return fail(std::string("invalid type: ") + value->type_name() + ", expected " + record);
  }
  return value;
}

Error wrong_type(const char* key, const json& value, const char* expected) {
  return fail(std::string("invalid type for `") + key + "`: " + value.type_name() + ", expected " +
              expected);
}

// Leaves `out` untouched when the key is absent or null, so success does not mean a value was
// found; the caller checks the optional.
Status read_text(const json& object, const char* key, std::optional<std::string>& out) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  if (!it->is_string()) return wrong_type(key, *it, "a string");
  out = it->get<std::string>();
  return {};
}

Status read_integer(const json& object, const char* key, std::optional<std::int64_t>& out) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  // Tested first because is_number_integer is also true for unsigned values. Without the range
  // check, a value above 9223372036854775807 would turn negative in the conversion. Fractions, and
  // 3600.0 too, are refused as the wrong type.
  if (it->is_number_unsigned()) {
    if (it->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return fail(std::string("invalid value for `") + key + "`: out of range for a 64-bit integer");
    }
  } else if (!it->is_number_integer()) {
    return wrong_type(key, *it, "a 64-bit integer");
  }
  out = it->get<std::int64_t>();
  return {};
}

}  // namespace

Result<TokenResponse> read_token_response(const std::string& text) {
  auto object = read_object(text, "struct TokenResponse");
  if (!object) return object.failure();
  std::optional<std::string> access_token;
  TokenResponse answer;
  // All four reads run while the list is built; the loop then returns the first failure in list
  // order. A wrong type in any field is therefore reported ahead of a missing access_token.
  for (Status s : {read_text(*object, "access_token", access_token),
                   read_text(*object, "refresh_token", answer.refresh_token),
                   read_text(*object, "scope", answer.scope),
                   read_integer(*object, "expires_in", answer.expires_in)}) {
    if (!s) return s.failure();
  }
  if (!access_token) return fail("missing field `access_token` in struct TokenResponse");
  answer.access_token = std::move(*access_token);
  return answer;
}

Result<UserInfo> read_userinfo(const std::string& text) {
  auto object = read_object(text, "struct UserInfo");
  if (!object) return object.failure();
  UserInfo info;
  for (Status s : {read_text(*object, "name", info.name), read_text(*object, "email", info.email)}) {
    if (!s) return s.failure();
  }
  return info;
}

Session session_from(const TokenResponse& answer, std::int64_t now) {
  std::int64_t lifetime = answer.expires_in.value_or(3600);
  std::int64_t expires_at = 0;
  // Clamps to the end of the range the sum ran past, so a huge lifetime means the latest possible
  // expiry and not a wrapped one. Normally now = 1000 with no lifetime given yields 4600.
  if (__builtin_add_overflow(now, lifetime, &expires_at)) {
    expires_at = lifetime > 0 ? std::numeric_limits<std::int64_t>::max()
                              : std::numeric_limits<std::int64_t>::min();
  }
  return Session{answer.access_token, expires_at, answer.scope.value_or("time:read time:write")};
}

// Meaningful only for a status outside 2xx, since 200 would also return true; post_token checks
// that first. 400 gives true, 503 gives false.
bool refusal_is_definitive(long status) {
  return status != 408 && status != 429 && !(status >= 500 && status <= 599);
}

nlohmann::ordered_json to_json(const Session& session) {
  // ordered_json keeps insertion order, where plain json would sort the keys.
  nlohmann::ordered_json out;
  out["access_token"] = session.access_token;
  out["expires_at"] = session.expires_at;
  out["scope"] = session.scope;
  return out;
}

nlohmann::ordered_json to_json(const UserInfo& info) {
  nlohmann::ordered_json out;
  out["name"] = info.name ? nlohmann::ordered_json(*info.name) : nlohmann::ordered_json(nullptr);
  out["email"] = info.email ? nlohmann::ordered_json(*info.email) : nlohmann::ordered_json(nullptr);
  return out;
}

}  // namespace tt::auth
