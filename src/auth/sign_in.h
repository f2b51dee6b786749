#pragma once
// Account sign-in: browser sign-in with a loopback callback, the token endpoint, the one
// in-memory session, refresh, sign-out and user information. The refresh token lives only in
// the keychain; the access token only in memory.
//
// The four operations run on a worker thread each and answer exactly once through their
// completion callback, on that worker thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "framework/app.h"
#include "platform/keychain.h"
#include "src/auth/form.h"
#include "src/auth/http.h"
#include "src/auth/loopback.h"
#include "src/auth/records.h"
#include "core/result.h"

namespace tt::auth {

inline constexpr const char* kKeychainService = "ai.morvik.tovarin.time";
inline constexpr const char* kKeychainAccount = "refresh_token";

struct Options {
  std::string origin = TOVARIN_SERVICE_ORIGIN;  // the only origin sign-in requests go to
  std::vector<std::uint16_t> ports = {47821, 47822, 47823, 47824};
  std::shared_ptr<platform::Keychain> keychain;  // where the refresh token lives; required
  std::function<std::int64_t()> clock;  // unix_now when not set
  HttpLimits http;
  LoopbackLimits loopback;
};

template <typename T>
using Answer = std::function<void(Result<T>)>;

using TokenResult = std::variant<Session, TokenError>;

// A cached session is answered while now < expires_at - 60.
bool still_fresh(const Session& session, std::int64_t now);

class SignIn : public std::enable_shared_from_this<SignIn> {
 public:
  static std::shared_ptr<SignIn> create(Options options);

  // Browser sign-in through the app's opener; on success stores the session and emits
  // "session-changed" through `app`.
  void login(fw::App& app, std::string origin, std::string client_id, Answer<Session> done);
  // A valid access token: the cached session, or a new one from the stored refresh token.
  void refresh(std::string origin, std::string client_id, Answer<Session> done);
  void userinfo(std::string origin, std::string access_token, Answer<UserInfo> done);
  // Forgets the session, revokes and removes the stored refresh token; never fails.
  void sign_out(std::string origin, std::string client_id, std::function<void()> done);
  // Whether the keychain holds a refresh token. Synchronous; any thread.
  bool has_session();

 private:
  explicit SignIn(Options options);

  Result<Session> login_now(fw::App& app, const std::string& origin, const std::string& client_id);
  Result<Session> refresh_now(const std::string& origin, const std::string& client_id);
  Result<UserInfo> userinfo_now(const std::string& origin, const std::string& access_token);
  void sign_out_now(const std::string& origin, const std::string& client_id);

  // POST to the token endpoint; a returned refresh token is written to the keychain.
  TokenResult post_token(const std::string& origin, const FormPairs& form);
  Result<std::unique_ptr<platform::KeychainItem>> keychain();
  // Removes the stored refresh token only while it is still `token`.
  void forget_refused(const std::string& token);
  std::int64_t clock() const;

  const Options options_;
  // The one in-memory session; held for a whole refresh.
  std::mutex session_mutex_;
  std::optional<Session> session_;
  // Makes "remove only if it still holds the refused token" one step against token writes.
  std::mutex keychain_mutex_;
};

// The command bodies, on the app's managed SignIn (the shell registers it at start-up); without one
// every operation fails with kNoSignIn and sign-out just answers.
inline constexpr const char* kNoSignIn = "Sign-in is not available.";
void oauth_login(fw::App& app, std::string origin, std::string client_id, Answer<Session> done);
void oauth_refresh(fw::App& app, std::string origin, std::string client_id, Answer<Session> done);
void oauth_userinfo(fw::App& app, std::string origin, std::string access_token, Answer<UserInfo> done);
void oauth_sign_out(fw::App& app, std::string origin, std::string client_id, std::function<void()> done);
bool oauth_has_session(const fw::App& app);

}  // namespace tt::auth
