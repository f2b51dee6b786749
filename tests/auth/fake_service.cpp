#include "tests/auth/fake_service.h"

#include <nlohmann/json.hpp>

#include "src/auth/pkce.h"

namespace tt::auth::testing {
namespace {

Reply json_reply(int status, const nlohmann::json& body) { return Reply{status, body.dump()}; }

Reply invalid_grant() { return json_reply(400, {{"error", "invalid_grant"}}); }

}  // namespace

FakeService::FakeService() : server_([this](const Request& r) { return handle(r); }) {}

void FakeService::set_rotation(bool rotate) {
  std::lock_guard lock(mutex_);
  rotate_ = rotate;
}

void FakeService::script_token_reply(Reply reply) {
  std::lock_guard lock(mutex_);
  scripted_ = std::move(reply);
}

void FakeService::on_token(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  hook_ = std::move(hook);
}

bool FakeService::refresh_token_valid(const std::string& token) const {
  std::lock_guard lock(mutex_);
  return refresh_tokens_.count(token) > 0;
}

void FakeService::invalidate_refresh_tokens() {
  std::lock_guard lock(mutex_);
  refresh_tokens_.clear();
}

Reply FakeService::handle(const Request& request) {
  if (request.path == "/api/auth/oauth2/authorize") return authorize(request);
  if (request.path == "/api/auth/oauth2/token") return token(request);
  std::lock_guard lock(mutex_);
  if (request.path == "/api/auth/oauth2/revoke") {
    refresh_tokens_.erase(request.field("token"));
    return Reply{200, ""};
  }
  if (request.path == "/api/auth/oauth2/userinfo") {
    auto it = request.headers.find("authorization");
    if (it == request.headers.end() || it->second.rfind("Bearer ", 0) != 0 ||
        !access_tokens_.count(it->second.substr(7))) {
      return json_reply(401, {{"error", "invalid_token"}});
    }
    return json_reply(200, {{"sub", "u-1"}, {"name", "Ada Lovelace"}, {"email", "ada@example.test"}});
  }
  return Reply{404, "not found", "text/plain"};
}

Reply FakeService::authorize(const Request& request) {
  std::lock_guard lock(mutex_);
  std::string code = "code-" + std::to_string(++issued_);
  codes_[code] = Grant{request.field("code_challenge"), request.field("redirect_uri"),
                       request.field("client_id")};
  std::string location = request.field("redirect_uri") + "?" +
                         form_encode({{"state", request.field("state")}, {"code", code}});
  return Reply{302, "", "", {"Location: " + location}};
}

Reply FakeService::token(const Request& request) {
  std::function<void()> hook;
  {
    std::lock_guard lock(mutex_);
    hook = hook_;
  }
  if (hook) hook();
  std::lock_guard lock(mutex_);
  if (scripted_) {
    Reply reply = std::move(*scripted_);
    scripted_.reset();
    return reply;
  }
  std::string grant = request.field("grant_type");
  bool fresh_refresh_token = true;
  if (grant == "authorization_code") {
    auto it = codes_.find(request.field("code"));
    if (it == codes_.end() || it->second.redirect_uri != request.field("redirect_uri") ||
        it->second.client_id != request.field("client_id") ||
        challenge_for(request.field("code_verifier")) != it->second.challenge) {
      return invalid_grant();
    }
    codes_.erase(it);
  } else if (grant == "refresh_token") {
    if (!refresh_tokens_.count(request.field("refresh_token"))) return invalid_grant();
    fresh_refresh_token = rotate_;
    if (rotate_) refresh_tokens_.erase(request.field("refresh_token"));
  } else {
    return json_reply(400, {{"error", "unsupported_grant_type"}});
  }
  int n = ++issued_;
  nlohmann::json body = {{"access_token", "at-" + std::to_string(n)},
                         {"expires_in", 3600},
                         {"scope", "time:read time:write"},
                         {"token_type", "Bearer"}};
  access_tokens_.insert("at-" + std::to_string(n));
  if (fresh_refresh_token) {
    body["refresh_token"] = "rt-" + std::to_string(n);
    refresh_tokens_.insert("rt-" + std::to_string(n));
  }
  return json_reply(200, body);
}

}  // namespace tt::auth::testing
