#pragma once
// The service's sign-in endpoints on loopback: authorize redirects the browser back with a code,
// token checks the proof key and issues tokens, revoke forgets a refresh token, userinfo
// answers for a valid access token.

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "tests/auth/http_server.h"

namespace tt::auth::testing {

class FakeService {
 public:
  FakeService();

  std::string origin() const { return server_.origin(); }
  const HttpServer& server() const { return server_; }

  // Whether each refresh answers a new refresh token.
  void set_rotation(bool rotate);
  // The next token answer, whatever the request (one-shot).
  void script_token_reply(Reply reply);
  // Called inside the token handler before it answers (to hold or observe a request).
  void on_token(std::function<void()> hook);
  bool refresh_token_valid(const std::string& token) const;
  void invalidate_refresh_tokens();

 private:
  Reply handle(const Request& request);
  Reply authorize(const Request& request);
  Reply token(const Request& request);

  mutable std::mutex mutex_;
  struct Grant {
    std::string challenge;
    std::string redirect_uri;
    std::string client_id;
  };
  std::map<std::string, Grant> codes_;
  std::set<std::string> refresh_tokens_;
  std::set<std::string> access_tokens_;
  int issued_ = 0;
  bool rotate_ = false;
  std::optional<Reply> scripted_;
  std::function<void()> hook_;
  HttpServer server_;
};

}  // namespace tt::auth::testing
