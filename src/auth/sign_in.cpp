/*
 * Runs the account operations: the public methods start a worker that calls the matching *_now
 * method, and the answer goes to the caller's callback. login_now and refresh_now both obtain
 * tokens through post_token, which stores a returned refresh token in the keychain before it hands
 * back a session. session_mutex_ guards the cached session and is held across a whole refresh or
 * sign-out; keychain_mutex_ is taken inside it, so the two must not be locked in the opposite
 * order. The oauth_* functions at the end forward to the SignIn the app holds.
 */
#include "src/auth/sign_in.h"

#include <cstdio>
#include <exception>

#include "core/clock.h"
#include "core/worker.h"

#include "src/auth/pkce.h"
#include "src/auth/text.h"
#include "src/auth/url.h"

namespace tt::auth {
namespace {

// offline_access is the standard OpenID Connect scope that asks for a refresh token, which
// refresh_now depends on.
const char* const kScope = "time:read time:write offline_access openid profile email";
const char* const kFormType = "Content-Type: application/x-www-form-urlencoded";

// Runs `body` on a worker thread of its own and hands its result to `done`, exactly once; a
// failure of the task itself (it threw, or no thread could be started) becomes `on_failure`.
template <typename R>
void run_task(std::function<R()> body, std::function<void(R)> done,
              std::function<R(const std::string&)> on_failure) {
  // `done` and `on_failure` are copied, not moved, because the last line still needs them if no
  // thread starts. In that case `done` runs on the calling thread.
  auto task = [body = std::move(body), done, on_failure] {
    std::optional<R> result;
    try {
      result.emplace(body());
    } catch (const std::exception& e) {
      result.emplace(on_failure(e.what()));
    } catch (...) {
      result.emplace(on_failure("unknown failure"));
    }
    // Outside the try block, so an exception from `done` is not turned into a second answer.
    done(std::move(*result));
  };
  if (auto spawned = spawn_detached(std::move(task)); !spawned) done(on_failure(spawned.error()));
}

template <typename T>
void run_command(std::function<Result<T>()> body, Answer<T> done) {
  run_task<Result<T>>(std::move(body), std::move(done), [](const std::string& cause) {
    return Result<T>(fail("Sign-in task failed: " + cause));
  });
}

bool is_2xx(long status) { return status >= 200 && status <= 299; }

// Refuses control characters, since a CR or LF in the value would break out of its header line.
// The unsigned loop variable matters: as signed chars, bytes from 0x80 up would be negative and
// count as control characters.
bool header_safe(const std::string& value) {
  for (unsigned char c : value) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

void report_keychain_failure(const std::string& cause) {
  // Built as one string and written with one call, so output from other threads does not land in
  // the middle of it.
  std::string line = "keychain read failed, treating as signed out: " + cause + "\n";
  std::fputs(line.c_str(), stderr);
}

}  // namespace

// The 60 seconds leave time to use the token before it expires: with expires_at = 4600, 4539 is
// the last fresh second.
bool still_fresh(const Session& session, std::int64_t now) {
  return now < session.expires_at - 60;
}

std::shared_ptr<SignIn> SignIn::create(Options options) {
  if (!options.clock) options.clock = unix_now;
  // The constructor is private, so make_shared cannot reach it. A shared_ptr has to own the object
  // because the operations call shared_from_this.
  return std::shared_ptr<SignIn>(new SignIn(std::move(options)));
}

SignIn::SignIn(Options options) : options_(std::move(options)) {}

std::int64_t SignIn::clock() const { return options_.clock(); }

void SignIn::login(fw::App& app, std::string origin, std::string client_id, Answer<Session> done) {
  // Keeps this object alive until the worker is finished. `app` is captured by reference only and
  // must outlive the worker.
  auto self = shared_from_this();
  // The caller hears its answer before anyone hears "session-changed": the shell closes the
  // sign-in window on that event, and the window's own answer must not be lost to it.
  Answer<Session> answer_then_announce = [&app, done = std::move(done)](Result<Session> result) {
    // Read before `result` is moved into `done`.
    const bool signed_in = result.ok();
    done(std::move(result));
    if (signed_in) (void)app.emit("session-changed", nullptr);
  };
  run_command<Session>([self, &app, origin = std::move(origin), client_id = std::move(client_id)] {
    return self->login_now(app, origin, client_id);
  }, std::move(answer_then_announce));
}

void SignIn::refresh(std::string origin, std::string client_id, Answer<Session> done) {
  auto self = shared_from_this();
  run_command<Session>([self, origin = std::move(origin), client_id = std::move(client_id)] {
    return self->refresh_now(origin, client_id);
  }, std::move(done));
}

void SignIn::userinfo(std::string origin, std::string access_token, Answer<UserInfo> done) {
  auto self = shared_from_this();
  run_command<UserInfo>([self, origin = std::move(origin), token = std::move(access_token)] {
    return self->userinfo_now(origin, token);
  }, std::move(done));
}

void SignIn::sign_out(std::string origin, std::string client_id, std::function<void()> done) {
  auto self = shared_from_this();
  // run_task needs a value to store, so a bool stands for "finished". It is ignored, and `done`
  // runs even if the task failed.
  run_task<bool>(
      [self, origin = std::move(origin), client_id = std::move(client_id)] {
        self->sign_out_now(origin, client_id);
        return true;
      },
      [done = std::move(done)](bool) { done(); }, [](const std::string&) { return false; });
}

Result<Session> SignIn::login_now(fw::App& app, const std::string& origin,
                                  const std::string& client_id) {
  // Two independent random values: the state goes out in the URL and must come back in the
  // callback, while the verifier is held back until the token exchange and only its hash is in the
  // URL.
  auto verifier = new_verifier();
  if (!verifier) return verifier.failure();
  auto state = new_verifier();
  if (!state) return state.failure();

  // Bound before the browser opens: the URL needs the actual port, and a redirect that arrives
  // early waits in the listen queue until it is accepted.
  auto bound = bind_loopback(options_.ports);
  if (!bound) return bound.failure();
  std::string authorize = origin + "/api/auth/oauth2/authorize";
  if (!parse_url(authorize)) return fail("Bad Tovarin origin.");
  // Must pass before the browser is opened or anything is sent to `origin`.
  if (auto allowed = check_origin(origin, options_.origin); !allowed) return allowed.failure();

  std::string url = authorize + "?" +
                    form_encode({{"response_type", "code"},
                                 {"client_id", client_id},
                                 {"redirect_uri", bound->redirect_uri},
                                 {"scope", kScope},
                                 {"state", *state},
                                 {"code_challenge", challenge_for(*verifier)},
                                 {"code_challenge_method", "S256"}});
  if (auto opened = app.opener().open_url(url); !opened) {
    return fail("Could not open your browser: " + opened.error());
  }

  // Only the listener is moved out; redirect_uri stays in `bound` because the token request has to
  // repeat the address given in the authorize URL.
  auto code = wait_for_code(std::move(bound->listener), *state, options_.loopback);
  if (!code) return code.failure();

  TokenResult exchanged = post_token(origin, {{"grant_type", "authorization_code"},
                                              {"code", *code},
                                              {"redirect_uri", bound->redirect_uri},
                                              {"client_id", client_id},
                                              {"code_verifier", *verifier}});
  if (auto* error = std::get_if<TokenError>(&exchanged)) return fail(error->message);
  Session session = std::get<Session>(exchanged);
  {
    // Locked just for the store, so waiting for the user in the browser does not block refreshes.
    std::lock_guard lock(session_mutex_);
    session_ = session;
  }
  return session;
}

Result<Session> SignIn::refresh_now(const std::string& origin, const std::string& client_id) {
  if (auto allowed = check_origin(origin, options_.origin); !allowed) return allowed.failure();
  // Held across the network request. A second caller waits here and then finds the new session in
  // the cache, instead of sending the same refresh token again.
  std::lock_guard lock(session_mutex_);
  if (session_ && still_fresh(*session_, clock())) return *session_;

  auto item = keychain();
  if (!item) return item.failure();
  auto stored = (*item)->read();
  // A keychain read error and an empty keychain give the same answer.
  if (!stored || !stored->has_value()) return fail("Not signed in.");
  const std::string token = **stored;

  TokenResult refreshed = post_token(
      origin, {{"grant_type", "refresh_token"}, {"refresh_token", token}, {"client_id", client_id}});
  if (auto* session = std::get_if<Session>(&refreshed)) {
    session_ = *session;
    return *session;
  }
  const TokenError& error = std::get<TokenError>(refreshed);
  // After a temporary failure, such as a time-out or a 503, the stored token stays and a later
  // call can try again.
  if (error.definitive) {
    session_.reset();
    forget_refused(token);
  }
  return fail(error.message);
}

Result<UserInfo> SignIn::userinfo_now(const std::string& origin, const std::string& access_token) {
  if (auto allowed = check_origin(origin, options_.origin); !allowed) return allowed.failure();
  // Checked before the token is placed in the Authorization header.
  if (!header_safe(access_token)) return fail("The access token is not valid.");
  auto response = http_send(
      {"GET", origin + "/api/auth/oauth2/userinfo", {"Authorization: Bearer " + access_token}, ""},
      options_.http);
  if (!response) return fail("Could not reach Tovarin: " + response.error());
  // The status is judged before body_error, so a refusal is reported as one even if its body
  // arrived incomplete.
  if (!is_2xx(response->status)) {
    return fail("Tovarin refused the request (" + status_text(response->status) + ").");
  }
  if (response->body_error) return fail("Unreadable response: " + *response->body_error);
  auto info = read_userinfo(response->body);
  if (!info) return fail("Unreadable response: " + info.error());
  return info;
}

void SignIn::sign_out_now(const std::string& origin, const std::string& client_id) {
  // Held to the end, so no refresh can write a rotated token back after the removal.
  std::lock_guard lock(session_mutex_);
  // Cleared before the keychain is touched, so the cached session is gone even when no keychain is
  // available.
  session_.reset();
  auto item = keychain();
  if (!item) return;
  auto stored = (*item)->read();
  // The token has to be read before it is removed, because revoking needs its value. Revocation is
  // best effort: a disallowed origin skips it, its result is ignored, and the local removal
  // follows either way.
  if (stored && stored->has_value() && check_origin(origin, options_.origin)) {
    (void)http_send({"POST",
                     origin + "/api/auth/oauth2/revoke",
                     {kFormType},
                     form_encode({{"token", **stored},
                                  {"token_type_hint", "refresh_token"},
                                  {"client_id", client_id}})},
                    options_.http);
  }
  (void)(*item)->remove();
}

// Takes neither mutex, so it does not wait for a refresh in progress. A keychain failure counts as
// signed out and is written to stderr.
bool SignIn::has_session() {
  auto item = keychain();
  if (!item) {
    report_keychain_failure(item.error());
    return false;
  }
  auto stored = (*item)->read();
  if (!stored) {
    report_keychain_failure(stored.error());
    return false;
  }
  return stored->has_value();
}

// Does not check the origin; both callers do so first. refresh_now calls this with session_mutex_
// held, so locking that mutex here would deadlock.
TokenResult SignIn::post_token(const std::string& origin, const FormPairs& form) {
  auto response = http_send({"POST", origin + "/api/auth/oauth2/token", {kFormType}, form_encode(form)},
                            options_.http);
  if (!response) return TokenError{"Could not reach Tovarin: " + response.error(), false};
  // An incomplete body is dropped. With a 2xx status the empty text then fails to parse and ends
  // as an unreadable token response.
  std::string body =
      response->body_error ? std::string() : decode_body(response->body, response->content_type);
  if (!is_2xx(response->status)) {
    return TokenError{
        "Tovarin refused the sign-in (" + status_text(response->status) + "): " + body,
        refusal_is_definitive(response->status)};
  }
  auto answer = read_token_response(body);
  // Not definitive: a garbled answer says nothing about the refresh token, so refresh_now keeps
  // it.
  if (!answer) return TokenError{"Unreadable token response: " + answer.error(), false};
  // Without a new refresh token in the answer, the stored one stays in place. A failed write fails
  // the whole call, so no session is returned whose refresh token was lost.
  if (answer->refresh_token) {
    auto item = keychain();
    if (!item) return TokenError{item.error(), false};
    std::lock_guard lock(keychain_mutex_);
    if (auto written = (*item)->write(*answer->refresh_token); !written) {
      return TokenError{"Could not write to the OS keychain: " + written.error(), false};
    }
  }
  // The clock is read after the answer arrived, so the lifetime counts from then.
  return session_from(*answer, clock());
}

Result<std::unique_ptr<platform::KeychainItem>> SignIn::keychain() {
  auto item = options_.keychain->item(kKeychainService, kKeychainAccount);
  if (!item) return fail("No OS keychain available: " + item.error());
  return item;
}

void SignIn::forget_refused(const std::string& token) {
  auto item = keychain();
  if (!item) return;
  // A login can store a new token while refresh_now is waiting for its refusal, as login_now does
  // not hold session_mutex_ during the exchange. Reading, comparing and removing under the mutex
  // that post_token writes with keeps that newer token.
  std::lock_guard lock(keychain_mutex_);
  auto stored = (*item)->read();
  if (stored && stored->has_value() && same_secret(**stored, token)) (void)(*item)->remove();
}

void oauth_login(fw::App& app, std::string origin, std::string client_id, Answer<Session> done) {
  auto sign_in = app.state<SignIn>();
  // Answers at once on the calling thread, as no worker has been started.
  if (!sign_in) return done(fail(kNoSignIn));
  sign_in->login(app, std::move(origin), std::move(client_id), std::move(done));
}

void oauth_refresh(fw::App& app, std::string origin, std::string client_id, Answer<Session> done) {
  auto sign_in = app.state<SignIn>();
  if (!sign_in) return done(fail(kNoSignIn));
  sign_in->refresh(std::move(origin), std::move(client_id), std::move(done));
}

void oauth_userinfo(fw::App& app, std::string origin, std::string access_token, Answer<UserInfo> done) {
  auto sign_in = app.state<SignIn>();
  if (!sign_in) return done(fail(kNoSignIn));
  sign_in->userinfo(std::move(origin), std::move(access_token), std::move(done));
}

void oauth_sign_out(fw::App& app, std::string origin, std::string client_id, std::function<void()> done) {
  auto sign_in = app.state<SignIn>();
  // With no SignIn there is nothing to forget, so the caller just gets its completion.
  if (!sign_in) return done();
  sign_in->sign_out(std::move(origin), std::move(client_id), std::move(done));
}

bool oauth_has_session(const fw::App& app) {
  auto sign_in = app.state<SignIn>();
  return sign_in && sign_in->has_session();
}

}  // namespace tt::auth
