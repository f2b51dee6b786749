// Sign-in end to end against the loopback service: a stand-in browser follows the authorize
// page back to the loopback listener; tokens, refresh, user information and sign-out go to
// the service over real HTTP; the keychain is the in-memory fake.

#include <gtest/gtest.h>

#include <future>
#include <set>
#include <thread>

#include "framework/fake/fake_app.h"
#include "platform/fake/keychain_fake.h"
#include "src/auth/sign_in.h"
#include "tests/auth/fake_service.h"

namespace tt::auth {
namespace {

using namespace std::chrono_literals;
using testing::BrowserVisit;
using testing::FakeService;
using testing::Gate;
using testing::HttpServer;
using testing::Reply;
using testing::Request;

const char* const kClient = "tovarin-desktop";

// Port 0 lets the system choose. The listener closes on return, so the port is free at that moment
// but not reserved. Gives 0 when binding fails.
std::uint16_t free_port() {
  auto bound = bind_loopback({0});
  return bound ? bound->port : 0;
}

FormPairs query_of(const std::string& url) {
  // Without a "?" find gives npos, npos + 1 wraps to 0, and the whole text is decoded.
  return form_decode(url.substr(url.find('?') + 1));
}

// The last pair of that name wins. A missing name gives an empty text, so it looks the same as an
// empty value.
std::string field(const FormPairs& pairs, const std::string& name) {
  std::string value;
  for (const auto& [n, v] : pairs) {
    if (n == name) value = v;
  }
  return value;
}

// Keeps order and duplicates, so a test that compares the list also fixes the order of the
// parameters.
std::vector<std::string> names(const FormPairs& pairs) {
  std::vector<std::string> out;
  for (const auto& pair : pairs) out.push_back(pair.first);
  return out;
}

// Turns a call that answers through a callback into one that blocks. start must lead to exactly
// one answer: without one the test hangs here, and a second set_value would throw.
template <typename T>
Result<T> await(const std::function<void(Answer<T>)>& start) {
  // Shared, because a promise cannot be copied while a callback held in a std::function must be,
  // and because the callback may outlive this call.
  auto promise = std::make_shared<std::promise<Result<T>>>();
  auto answer = promise->get_future();
  start([promise](Result<T> result) { promise->set_value(std::move(result)); });
  return answer.get();
}

// The user's browser as the application's opener sees it: it records what it is asked to open
// and follows it on a thread of its own.
class StandInBrowser : public fw::Opener {
 public:
  using Visit = std::function<BrowserVisit(const std::string& url)>;

  // Destroying a thread that was not joined ends the process, so the destructor joins whatever a
  // test left running.
  ~StandInBrowser() override { finish(); }

  Status open_url(const std::string& url) override {
    std::lock_guard lock(mutex_);
    // Recorded before the failure check, so a refused attempt still counts as opened.
    opened.push_back(url);
    if (failure) return fail(*failure);
    // The visit runs on its own thread so that open_url returns at once and the attempt can go on
    // to wait for the callback. follow runs without the lock, which is taken again only to store
    // the result.
    threads_.emplace_back([this, url] {
      BrowserVisit visit = follow(url);
      std::lock_guard lock(mutex_);
      visits.push_back(visit);
    });
    return {};
  }
  Status open_path(const std::filesystem::path&) override { return fail("not a browser"); }
  Status reveal(const std::filesystem::path&) override { return fail("not a browser"); }

  // Call it once no further open_url can come, and before reading visits. It takes no lock, since
  // a thread being joined may still need the mutex to store its visit.
  void finish() {
    for (auto& thread : threads_) thread.join();
    threads_.clear();
  }

  // Tests replace this before the attempt starts; the browser threads read it without the lock.
  Visit follow = testing::browse;
  // When set, open_url fails with this text and starts no visit.
  std::optional<std::string> failure;
  std::vector<std::string> opened;
  std::vector<BrowserVisit> visits;

 private:
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

class BrowsingApp : public fw::fake::FakeApp {
 public:
  fw::Opener& opener() override { return browser; }
  StandInBrowser browser;
};

// One sign-in with its own service, keychain, clock, application and browser.
class Harness {
 public:
  // A test passes an origin to aim at something other than its own FakeService. The default port 0
  // lets the system choose the loopback port.
  explicit Harness(std::optional<std::string> origin = std::nullopt,
                   std::vector<std::uint16_t> ports = {0}) {
    options.origin = origin.value_or(service.origin());
    options.ports = std::move(ports);
    options.keychain = keychain;
    // Reads the harness's clock at each call, so a test moves time forward by changing clock.
    options.clock = [this] { return clock.load(); };
    // Short limits make a hanging request or a missing callback fail the test instead of stalling
    // the run.
    options.http.connect = 2s;
    options.http.total = 5s;
    options.loopback.wait = 10s;
    app.listen("session-changed", [this](const fw::Json&) { ++announcements_; });
  }

  SignIn& sign_in() {
    // Created on first use, so a test can still change options after constructing the harness, as
    // long as it does so before the first request.
    if (!sign_in_) sign_in_ = SignIn::create(options);
    return *sign_in_;
  }

  // Runs one whole attempt: it blocks for the answer, joins the browser threads so that visits can
  // be read, and on success also waits for the announcement. A failed attempt is expected to
  // announce nothing, so there is no wait for one.
  Result<Session> login(const std::string& origin) {
    // Taken before the attempt, so a second login in the same test waits for its own announcement
    // and not for an earlier one.
    const int announced = announcements_.load();
    auto result = await<Session>([&](Answer<Session> done) {
      sign_in().login(app, origin, kClient, std::move(done));
    });
    app.browser.finish();
    if (result.ok()) await_announcements(announced + 1);
    return result;
  }

  // The worker announces "session-changed" after it answered. Waits until the announcements
  // reached the app's listeners: the worker is then done with the app, which may go.
  void await_announcements(int count) {
    // Gives up after 500 rounds of 10 ms, about 5 s, without reporting it; the caller's own
    // expectations then fail. drain is called here, on the test's thread, because the listener
    // that counts runs from it.
    for (int i = 0; announcements_.load() < count && i < 500; ++i) {
      app.drain();
      std::this_thread::sleep_for(10ms);
    }
  }
  Result<Session> login() { return login(options.origin); }

  Result<Session> refresh(const std::string& origin) {
    return await<Session>([&](Answer<Session> done) { sign_in().refresh(origin, kClient, std::move(done)); });
  }
  Result<Session> refresh() { return refresh(options.origin); }

  Result<UserInfo> userinfo(const std::string& token) {
    return await<UserInfo>([&](Answer<UserInfo> done) {
      sign_in().userinfo(options.origin, token, std::move(done));
    });
  }

  void sign_out(const std::string& origin) {
    // May live on the stack, because this function does not return before the callback has set it.
    std::promise<void> answered;
    sign_in().sign_out(origin, kClient, [&] { answered.set_value(); });
    answered.get_future().get();
  }
  void sign_out() { sign_out(options.origin); }

  // Looks into the fake keychain directly, past SignIn, so it shows what was really stored or
  // removed.
  std::optional<std::string> stored() const {
    return keychain->value(kKeychainService, kKeychainAccount);
  }
  void store(const std::string& token) { keychain->store(kKeychainService, kKeychainAccount, token); }

  std::vector<fw::fake::SentEvent> session_events() const {
    std::vector<fw::fake::SentEvent> out;
    for (auto& event : app.events()) {
      if (event.event == "session-changed") out.push_back(event);
    }
    return out;
  }

  // Members are destroyed in reverse order: sign_in_ goes before the application, the clock, the
  // keychain and this service, all of which it may use.
  FakeService service;
  std::shared_ptr<platform::fake::FakeKeychain> keychain =
      std::make_shared<platform::fake::FakeKeychain>();
  // Stands still until a test moves it, so expiry times can be compared exactly. Atomic, because
  // it may be read on another thread while the test changes it.
  std::atomic<std::int64_t> clock{1'700'000'000};
  BrowsingApp app;
  Options options;

 private:
  std::shared_ptr<SignIn> sign_in_;
  std::atomic<int> announcements_{0};
};

// A browser whose user declines: the service sends it back with an error and no code.
BrowserVisit declining_browser(const std::string& url) {
  // Leaves out the authorize page and goes straight to the redirect address. The state is copied
  // from the request so that the refusal is recognised as the answer to this attempt.
  FormPairs query = query_of(url);
  return testing::browse(field(query, "redirect_uri") + "?" +
                         form_encode({{"state", field(query, "state")}, {"error", "access_denied"}}));
}

TEST(SignInFlow, TheCallerHearsItsAnswerBeforeSessionChanged) {
  Harness h;
  // A value no correct run produces, so a callback that never stored its count would fail the
  // comparison with 0.
  std::size_t events_when_answered = 99;
  auto session = await<Session>([&](Answer<Session> done) {
    // Calls SignIn directly, because Harness::login returns only after the announcement and would
    // hide the order under test.
    h.sign_in().login(h.app, h.options.origin, kClient, [&h, &events_when_answered, done](Result<Session> result) {
      events_when_answered = h.session_events().size();
      done(std::move(result));
    });
  });
  h.app.browser.finish();
  ASSERT_TRUE(session.ok()) << session.error();
  EXPECT_EQ(events_when_answered, 0u);
  // Also keeps the harness alive until the worker has finished with its application.
  h.await_announcements(1);
  EXPECT_EQ(h.session_events().size(), 1u);
}

TEST(SignInFlow, SignInRefreshRefusalsAndSignOut) {
  Harness h;
  // With rotation on, each refresh also issues a new refresh token, which the checks on "rt-2" and
  // "rt-3" rely on.
  h.service.set_rotation(true);

  // Sign-in through the browser.
  auto session = h.login();
  ASSERT_TRUE(session.ok()) << session.error();
  // The expiry is the stopped clock plus a lifetime of 3600 s, so it can be compared exactly.
  EXPECT_EQ(*session, (Session{"at-2", h.clock + 3600, "time:read time:write"}));
  EXPECT_EQ(h.stored(), "rt-2");
  ASSERT_EQ(h.session_events().size(), 1u);
  EXPECT_EQ(h.session_events()[0].label, "");
  EXPECT_TRUE(h.session_events()[0].payload.is_null());
  ASSERT_EQ(h.app.browser.visits.size(), 1u);
  EXPECT_EQ(h.app.browser.visits[0].status, 200);
  EXPECT_NE(h.app.browser.visits[0].body.find("Signed in"), std::string::npos);
  EXPECT_TRUE(h.sign_in().has_session());

  // The authorize address and the code exchange agree on the redirect and the proof key.
  ASSERT_EQ(h.app.browser.opened.size(), 1u);
  const std::string& url = h.app.browser.opened[0];
  FormPairs query = query_of(url);
  // rfind with start 0 finds the text only at the very beginning, so this is a prefix test. It
  // stops before the port, which differs from run to run.
  EXPECT_EQ(url.rfind(h.service.origin() + "/api/auth/oauth2/authorize?response_type=code&client_id="
                          "tovarin-desktop&redirect_uri=http%3A%2F%2F127.0.0.1%3A", 0), 0u);
  EXPECT_EQ(names(query), (std::vector<std::string>{"response_type", "client_id", "redirect_uri", "scope",
                                                    "state", "code_challenge", "code_challenge_method"}));
  EXPECT_EQ(field(query, "scope"), "time:read time:write offline_access openid profile email");
  EXPECT_EQ(field(query, "state").size(), 43u);
  EXPECT_EQ(field(query, "code_challenge_method"), "S256");
  auto exchanges = h.service.server().requests_to("/api/auth/oauth2/token");
  ASSERT_EQ(exchanges.size(), 1u);
  FormPairs exchange = exchanges[0].form();
  EXPECT_EQ(names(exchange), (std::vector<std::string>{"grant_type", "code", "redirect_uri", "client_id",
                                                       "code_verifier"}));
  EXPECT_EQ(field(exchange, "redirect_uri"), field(query, "redirect_uri"));
  EXPECT_EQ(exchanges[0].headers.at("content-type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(exchanges[0].headers.count("user-agent"), 0u);

  // The listener is gone once the attempt has answered.
  auto port = static_cast<std::uint16_t>(std::stoi(field(query, "redirect_uri").substr(17)));
  EXPECT_TRUE(bind_loopback({port}).ok());

  // User information with the access token.
  auto info = h.userinfo(session->access_token);
  ASSERT_TRUE(info.ok()) << info.error();
  EXPECT_EQ(to_json(*info).dump(), R"({"name":"Ada Lovelace","email":"ada@example.test"})");

  // A fresh session is answered from memory; an expired one is refreshed with the stored token,
  // and the rotated token replaces it.
  EXPECT_EQ(*h.refresh(), *session);
  // Moves the clock by the whole lifetime, so the session expires exactly now and memory may no
  // longer answer.
  h.clock += 3600;
  auto refreshed = h.refresh();
  ASSERT_TRUE(refreshed.ok()) << refreshed.error();
  EXPECT_EQ(refreshed->access_token, "at-3");
  exchanges = h.service.server().requests_to("/api/auth/oauth2/token");
  // One exchange from the sign-in and one from this refresh: the refresh answered from memory sent
  // nothing.
  ASSERT_EQ(exchanges.size(), 2u);
  EXPECT_EQ(exchanges[1].form(), (FormPairs{{"grant_type", "refresh_token"},
                                            {"refresh_token", "rt-2"},
                                            {"client_id", kClient}}));
  EXPECT_EQ(h.stored(), "rt-3");

  // A transient refusal keeps everything.
  h.clock += 3600;
  // The session has expired again, so the refresh has to ask the service and meets this reply. It
  // serves one request; the next refresh gets the service's own answer.
  h.service.script_token_reply(Reply{503, "busy", "text/plain"});
  auto busy = h.refresh();
  ASSERT_FALSE(busy.ok());
  EXPECT_EQ(busy.error(), "Tovarin refused the sign-in (503 Service Unavailable): busy");
  EXPECT_EQ(h.stored(), "rt-3");
  EXPECT_TRUE(h.sign_in().has_session());

  // A definitive refusal forgets the session and removes the stored token.
  h.service.invalidate_refresh_tokens();
  // The failed refresh did not renew the session, so this one sends the stored token again without
  // moving the clock.
  auto refused = h.refresh();
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), R"(Tovarin refused the sign-in (400 Bad Request): {"error":"invalid_grant"})");
  EXPECT_EQ(h.stored(), std::nullopt);
  EXPECT_FALSE(h.sign_in().has_session());
  // The second call finds neither a session nor a stored token, so the text differs from the
  // refusal above.
  EXPECT_EQ(h.refresh().error(), "Not signed in.");

  // Sign in again, then sign out: the token is revoked and removed, the memory emptied.
  ASSERT_TRUE(h.login().ok());
  // Read before signing out, because afterwards the keychain no longer has it to compare with the
  // revoke request.
  std::string token = *h.stored();
  h.sign_out();
  auto revokes = h.service.server().requests_to("/api/auth/oauth2/revoke");
  ASSERT_EQ(revokes.size(), 1u);
  EXPECT_EQ(revokes[0].form(), (FormPairs{{"token", token},
                                          {"token_type_hint", "refresh_token"},
                                          {"client_id", kClient}}));
  EXPECT_FALSE(h.service.refresh_token_valid(token));
  EXPECT_EQ(h.stored(), std::nullopt);
  EXPECT_FALSE(h.sign_in().has_session());
  EXPECT_EQ(h.refresh().error(), "Not signed in.");
}

TEST(SignInFlow, TakesTheNextRegisteredPortWhenTheFirstAreBusy) {
  // Both listeners stay open to the end of the test, so their ports are busy throughout the
  // sign-in.
  auto first = bind_loopback({0}), second = bind_loopback({0});
  ASSERT_TRUE(first.ok() && second.ok());
  // Chosen while the other two are held, so it differs from them, and closed again before the
  // sign-in needs it.
  std::uint16_t third = free_port();
  Harness h(std::nullopt, {first->port, second->port, third});
  ASSERT_TRUE(h.login().ok());
  std::string redirect = "http://127.0.0.1:" + std::to_string(third) + "/callback";
  EXPECT_EQ(field(query_of(h.app.browser.opened.at(0)), "redirect_uri"), redirect);
  // The exchange must name the port that was really bound, not the first one in the list.
  EXPECT_EQ(h.service.server().requests_to("/api/auth/oauth2/token").at(0).field("redirect_uri"), redirect);
}

TEST(SignInFlow, TwoAttemptsWaitIndependentlyOnTheirOwnPorts) {
  // Bound at the same time, so the system has to give two different ports.
  auto a = bind_loopback({0}), b = bind_loopback({0});
  ASSERT_TRUE(a.ok() && b.ok());
  std::vector<std::uint16_t> ports = {a->port, b->port};
  // Assigning an empty Socket closes the listeners, which frees both ports for the two attempts.
  a->listener = Socket(), b->listener = Socket();
  Harness h(std::nullopt, ports);
  // The first browser only comes back once the second attempt has opened its own.
  Gate second_opened;
  std::atomic<bool> first{true};
  h.app.browser.follow = [&](const std::string& url) {
    // exchange gives true to exactly one caller, whichever comes first. That visit waits until the
    // other attempt has opened its browser, so both listeners must be waiting at the same time.
    // Attempts run one after the other would leave the gate closed.
    if (first.exchange(false)) {
      second_opened.wait();
    } else {
      second_opened.open();
    }
    return testing::browse(url);
  };
  // Does without Harness::login, which would join the browser threads while the other attempt may
  // still be adding one.
  auto attempt = [&] {
    return await<Session>([&](Answer<Session> done) {
      h.sign_in().login(h.app, h.options.origin, kClient, std::move(done));
    });
  };
  // launch::async gives each attempt a thread of its own; a deferred start would run the first
  // only at get, before the second had begun.
  auto one = std::async(std::launch::async, attempt), two = std::async(std::launch::async, attempt);
  auto first_session = one.get(), second_session = two.get();
  ASSERT_TRUE(first_session.ok()) << first_session.error();
  ASSERT_TRUE(second_session.ok()) << second_session.error();
  EXPECT_NE(first_session->access_token, second_session->access_token);
  h.app.browser.finish();
  std::set<std::string> redirects;
  for (const auto& url : h.app.browser.opened) redirects.insert(field(query_of(url), "redirect_uri"));
  // Compared as sets, since either attempt may get either port.
  EXPECT_EQ(redirects, (std::set<std::string>{"http://127.0.0.1:" + std::to_string(ports[0]) + "/callback",
                                              "http://127.0.0.1:" + std::to_string(ports[1]) + "/callback"}));
  // No announcement was counted before, so 2 stands for both attempts.
  h.await_announcements(2);
  EXPECT_EQ(h.session_events().size(), 2u);
}

TEST(SignInFlow, FailedAttemptsChangeNothing) {
  auto busy = bind_loopback({0});
  ASSERT_TRUE(busy.ok());
  // Each row breaks one step of the sign-in, from the choice of port to storing the token, and
  // gives the exact error text.
  struct Case {
    std::string name;
    std::function<void(Harness&)> arrange;
    std::string origin;  // empty: the configured one
    std::string error;
    // Whether the attempt got as far as asking for a browser, even if that request was then
    // refused.
    bool browser_opened;
  } cases[] = {
      {"all ports busy", [&](Harness& h) { h.options.ports = {busy->port}; }, "",
       "None of the registered ports [" + std::to_string(busy->port) +
           "] are free. Close whatever is using them and try again.", false},
      {"empty origin", [](Harness&) {}, "-", "Bad Tovarin origin.", false},
      {"another origin", [](Harness&) {}, "https://elsewhere.example.test",
       "Sign-in requests go only to the configured Tovarin service.", false},
      {"plain http elsewhere", [](Harness& h) { h.options.origin = "http://time.example.test"; },
       "http://time.example.test",
       "Sign-in needs an https origin; plain http is allowed only for a loopback address.", false},
      {"no browser", [](Harness& h) { h.app.browser.failure = "no display"; }, "",
       "Could not open your browser: no display", true},
      {"user declines", [](Harness& h) { h.app.browser.follow = declining_browser; }, "",
       "The sign-in was refused: access_denied", true},
      {"exchange refused", [](Harness& h) { h.service.script_token_reply(Reply{400, "nope", "text/plain"}); },
       "", "Tovarin refused the sign-in (400 Bad Request): nope", true},
      {"keychain write fails", [](Harness& h) { h.keychain->break_items("locked"); }, "",
       "Could not write to the OS keychain: locked", true},
      {"no keychain", [](Harness& h) { h.keychain->remove_keychain("no bus"); }, "",
       "No OS keychain available: no bus", true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    // A token from an earlier sign-in, to show that a failed attempt neither replaces nor removes
    // it.
    h.store("rt-old");
    std::uint16_t port = free_port();
    // Set before arrange, so that a case can put its own ports in place.
    h.options.ports = {port};
    c.arrange(h);
    // An empty origin in the table already means the configured one, so "-" stands for passing an
    // empty text. Read after arrange, which may have changed the configured origin.
    std::string origin = c.origin.empty() ? h.options.origin : c.origin == "-" ? "" : c.origin;
    auto result = h.login(origin);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.error);
    EXPECT_EQ(h.app.browser.opened.size(), c.browser_opened ? 1u : 0u);
    EXPECT_TRUE(h.session_events().empty());
    // Undoes what the keychain cases broke, so that the stored token can be read for the
    // comparison.
    h.keychain->repair();
    EXPECT_EQ(h.stored(), "rt-old");
    EXPECT_TRUE(bind_loopback({port}).ok() || c.name == "all ports busy") << "listener left open";
  }
}

TEST(SignInFlow, ExchangeFailureComesAfterTheBrowserWasToldSignedIn) {
  Harness h;
  // Hits the code exchange, which comes after the browser has delivered the code.
  h.service.script_token_reply(Reply{500, "down", "text/plain"});
  auto result = h.login();
  ASSERT_FALSE(result.ok());
  ASSERT_EQ(h.app.browser.visits.size(), 1u);
  // The page was already sent when the exchange failed, so the browser shows success while the
  // caller gets the error.
  EXPECT_EQ(h.app.browser.visits[0].status, 200);
  EXPECT_EQ(h.stored(), std::nullopt);
  EXPECT_EQ(h.refresh().error(), "Not signed in.") << "no session was kept";
}

TEST(Refresh, TokenAnswers) {
  // 2 << 20 is 2,097,152 spaces. Blank text holds no JSON value, so a parse error is expected
  // however much of it is read.
  const std::string big(2 << 20, ' ');
  struct Case {
    std::string name;
    Reply reply;
    std::string error;  // empty: success
    // False marks a definitive refusal. In this table those are 300, 302, 400 and 401, while 408,
    // 429, the 5xx answers and unreadable 200 answers leave the token for another try.
    bool keeps_token;
  } cases[] = {
      {"only an access token", Reply{200, R"({"access_token":"a"})"}, "", true},
      {"299 counts as success", Reply{299, R"({"access_token":"a"})"}, "", true},
      {"300 is definitive", Reply{300, "x", "text/plain"}, "Tovarin refused the sign-in (300 Multiple Choices): x", false},
      {"redirects are not followed", Reply{302, "", "", {"Location: /api/auth/oauth2/token"}},
       "Tovarin refused the sign-in (302 Found): ", false},
      {"401", Reply{401, "{}"}, "Tovarin refused the sign-in (401 Unauthorized): {}", false},
      {"408", Reply{408, "slow"}, "Tovarin refused the sign-in (408 Request Timeout): slow", true},
      {"429", Reply{429, "later"}, "Tovarin refused the sign-in (429 Too Many Requests): later", true},
      {"500", Reply{500, ""}, "Tovarin refused the sign-in (500 Internal Server Error): ", true},
      {"599", Reply{599, ""}, "Tovarin refused the sign-in (599 <unknown status code>): ", true},
      {"latin-1 body", Reply{400, "caf\xE9", "text/plain; charset=iso-8859-1"},
       "Tovarin refused the sign-in (400 Bad Request): caf\xC3\xA9", false},
      {"not JSON", Reply{200, "<html>"}, "Unreadable token response: parse error", true},
      {"no access token", Reply{200, R"({"refresh_token":"r"})"},
       "Unreadable token response: missing field `access_token` in struct TokenResponse", true},
      {"oversized body", Reply{200, big}, "Unreadable token response: parse error", true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.store("rt-0");
    h.service.script_token_reply(c.reply);
    auto result = h.refresh();
    if (c.error.empty()) {
      ASSERT_TRUE(result.ok()) << result.error();
      // The reply gives neither a lifetime nor a scope, so 3600 s and the two time scopes have to
      // come from defaults.
      EXPECT_EQ(*result, (Session{"a", h.clock + 3600, "time:read time:write"}));
    } else {
      ASSERT_FALSE(result.ok());
      // Only the beginning is compared, because a parse error goes on with details of the parser.
      EXPECT_EQ(result.error().substr(0, c.error.size()), c.error);
    }
    EXPECT_EQ(h.stored(), c.keeps_token ? std::optional<std::string>("rt-0") : std::nullopt);
    EXPECT_EQ(h.service.server().requests().size(), 1u) << "exactly one request, nothing followed";
  }
}

TEST(Refresh, MemoryAnswersUntilSixtySecondsBeforeExpiry) {
  // The clock stands still, so the lifetime is also the time left. With 61 s left memory answers;
  // with 60 s the session already counts as expired.
  for (auto [lifetime, from_memory] : {std::pair{61, true}, std::pair{60, false}}) {
    SCOPED_TRACE(lifetime);
    Harness h;
    h.store("rt-0");
    h.service.script_token_reply(Reply{200, R"({"access_token":"a","expires_in":)" + std::to_string(lifetime) + "}"});
    ASSERT_TRUE(h.refresh().ok());
    h.keychain->remove_keychain("gone");  // answering from memory never asks the keychain
    auto again = h.refresh();
    // At 60 s the refresh needs the stored token, and the removed keychain turns that into the
    // error below.
    EXPECT_EQ(again.ok(), from_memory);
    if (!from_memory) {
      EXPECT_EQ(again.error(), "No OS keychain available: gone");
    }
  }
}

TEST(Refresh, WithoutAStoredTokenNothingIsSent) {
  // A keychain that cannot read its item gives the same answer as an empty one; only a missing
  // keychain has a text of its own.
  struct Case {
    std::function<void(platform::fake::FakeKeychain&)> state;
    std::string error;
  } cases[] = {
      {[](auto&) {}, "Not signed in."},
      {[](auto& k) { k.break_items("locked"); }, "Not signed in."},
      {[](auto& k) { k.remove_keychain("no bus"); }, "No OS keychain available: no bus"},
  };
  for (auto& c : cases) {
    Harness h;
    c.state(*h.keychain);
    EXPECT_EQ(h.refresh().error(), c.error);
    EXPECT_TRUE(h.service.server().requests().empty());
  }
}

TEST(Refresh, ParallelRefreshesMakeOneRequest) {
  Harness h;
  h.store("rt-0");
  // 600 s is well above the sixty-second margin, so memory can answer the second refresh.
  h.service.script_token_reply(Reply{200, R"({"access_token":"a","expires_in":600})"});
  Gate gate;
  // Holds the service's answer back until the gate opens, which keeps the first refresh under way.
  h.service.on_token([&] { gate.wait(); });
  auto first = std::async(std::launch::async, [&] { return h.refresh(); });
  // Returns once the first request has reached the service, so the second refresh surely starts
  // after it.
  gate.await_arrival();
  auto second = std::async(std::launch::async, [&] { return h.refresh(); });
  // The result does not depend on this delay: a second refresh that starts late finds the new
  // session in memory and still sends nothing.
  std::this_thread::sleep_for(50ms);  // let the second one queue on the session
  gate.open();
  auto a = first.get(), b = second.get();
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(h.service.server().requests_to("/api/auth/oauth2/token").size(), 1u);
}

TEST(Refresh, DefinitiveRefusalKeepsATokenStoredMeanwhile) {
  Harness h;
  h.store("rt-refused");
  h.service.script_token_reply(Reply{400, R"({"error":"invalid_grant"})"});
  Gate gate;
  // Keeps the refusal waiting while the test replaces the stored token.
  h.service.on_token([&] { gate.wait(); });
  auto refresh = std::async(std::launch::async, [&] { return h.refresh(); });
  gate.await_arrival();
  // Stands for a sign-in that finishes while the refresh is still waiting for its answer.
  h.store("rt-from-a-new-sign-in");
  gate.open();
  EXPECT_FALSE(refresh.get().ok());
  // The refusal concerns "rt-refused" only, so removing whatever is stored now would throw away a
  // good token.
  EXPECT_EQ(h.stored(), "rt-from-a-new-sign-in");
}

TEST(Refresh, UnreachableOrHangingServiceIsTransient) {
  // The port was closed again by free_port, so nothing listens there and the connection is
  // refused.
  Harness unreachable("http://127.0.0.1:" + std::to_string(free_port()));
  unreachable.store("rt-0");
  auto refused = unreachable.refresh();
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().rfind("Could not reach Tovarin: ", 0), 0u) << refused.error();
  EXPECT_EQ(unreachable.stored(), "rt-0");

  Harness hanging;
  // Set before the first request creates the SignIn. 300 ms is far below the 1500 ms the service
  // sleeps, so the request times out first.
  hanging.options.http.total = 300ms;
  hanging.store("rt-0");
  hanging.service.on_token([] { std::this_thread::sleep_for(1500ms); });
  auto timed_out = hanging.refresh();
  ASSERT_FALSE(timed_out.ok());
  EXPECT_EQ(timed_out.error().rfind("Could not reach Tovarin: Timeout was reached", 0), 0u) << timed_out.error();
  // Without an answer nothing is known about the token, so it has to stay.
  EXPECT_EQ(hanging.stored(), "rt-0");
}

TEST(Refresh, OtherOriginsGetNothing) {
  Harness h;
  h.store("rt-0");
  EXPECT_EQ(h.refresh("https://elsewhere.example.test").error(),
            "Sign-in requests go only to the configured Tovarin service.");
  // The origin is checked before anything is sent, so the stored token does not leave for a
  // foreign address.
  EXPECT_TRUE(h.service.server().requests().empty());
  EXPECT_EQ(h.stored(), "rt-0");
}

TEST(UserInfoRequest, Answers) {
  HttpServer server([](const Request& r) {
    // A request without the header gets an empty token and so falls through to the 401 answer.
    std::string token = r.headers.count("authorization") ? r.headers.at("authorization") : "";
    if (token == "Bearer name-only") return Reply{200, R"({"name":"Ada","sub":"1"})"};
    if (token == "Bearer garbage") return Reply{200, "nope"};
    if (token == "Bearer list") return Reply{200, "[]"};
    // The byte 0xFF never occurs in valid UTF-8. Nine characters come before it, which gives
    // column 10 in the expected error, and that error shows the byte as the replacement character
    // EF BF BD.
    if (token == "Bearer broken-text") return Reply{200, "{\"name\":\"\xFF\"}"};
    // Carries a name although the status is 401, so a body read despite the refusal would show up
    // as a wrong answer.
    return Reply{401, R"({"name":"not this"})"};
  });
  struct Case {
    std::string token, answer, error;
  } cases[] = {
      {"name-only", R"({"name":"Ada","email":null})", ""},
      {"expired", "", "Tovarin refused the request (401 Unauthorized)."},
      {"garbage", "", "Unreadable response: parse error"},
      {"list", "", "Unreadable response: invalid type: array, expected struct UserInfo"},
      {"broken-text", "", "Unreadable response: parse error at line 1, column 10: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"\xEF\xBF\xBD'"},
      {"a\r\nX-Injected: 1", "", "The access token is not valid."},
  };
  // Aims at the server above; the harness's own FakeService gets no requests in this test.
  Harness h(server.origin());
  for (const auto& c : cases) {
    auto result = h.userinfo(c.token);
    if (c.error.empty()) {
      ASSERT_TRUE(result.ok()) << result.error();
      EXPECT_EQ(to_json(*result).dump(), c.answer);
    } else {
      ASSERT_FALSE(result.ok()) << c.token;
      EXPECT_EQ(result.error().substr(0, c.error.size()), c.error);
    }
  }
  // There are six cases but five requests: a token with a line break would end its header line
  // early and is refused before sending.
  EXPECT_EQ(server.requests().size(), 5u) << "the malformed token is never sent";
}

TEST(SignOut, AlwaysEndsSignedOut) {
  struct Case {
    std::string name;
    std::function<void(Harness&)> arrange;
    std::string origin;  // empty: the configured one
    // The number of revoke requests expected, and of all requests, since signing out sends nothing
    // else.
    std::size_t revokes;
    // Whether the keychain is empty afterwards. It is false only where the keychain was missing
    // and the token could not be removed.
    bool removed;
  } cases[] = {
      {"nothing stored", [](Harness&) {}, "", 0, true},
      {"stored", [](Harness& h) { h.store("rt-0"); }, "", 1, true},
      {"another origin is never sent the token", [](Harness& h) { h.store("rt-0"); },
       "https://elsewhere.example.test", 0, true},
      {"no keychain", [](Harness& h) { h.store("rt-0"); h.keychain->remove_keychain("gone"); }, "", 0, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    c.arrange(h);
    h.sign_out(c.origin.empty() ? h.options.origin : c.origin);
    EXPECT_EQ(h.service.server().requests_to("/api/auth/oauth2/revoke").size(), c.revokes);
    EXPECT_EQ(h.service.server().requests().size(), c.revokes);
    // Brings the removed keychain back, so the token that survived in it can be seen.
    h.keychain->repair();
    EXPECT_EQ(h.stored().has_value(), !c.removed);
  }

  // Revoking fails here because nothing listens on the port, yet the stored token must still go.
  Harness unreachable("http://127.0.0.1:" + std::to_string(free_port()));
  unreachable.store("rt-0");
  unreachable.sign_out();
  EXPECT_EQ(unreachable.stored(), std::nullopt);
}

TEST(HasSession, KeychainStates) {
  // The second row stores a token under another account name, which must not count as signed in. A
  // keychain that cannot be read counts as signed out and leaves one line on standard error.
  struct Case {
    std::function<void(platform::fake::FakeKeychain&)> state;
    bool signed_in;
    std::string logged;
  } cases[] = {
      {[](auto& k) { k.store(kKeychainService, kKeychainAccount, "rt"); }, true, ""},
      {[](auto& k) { k.store(kKeychainService, "other", "rt"); }, false, ""},
      {[](auto& k) { k.break_items("locked"); }, false,
       "keychain read failed, treating as signed out: locked\n"},
      {[](auto& k) { k.remove_keychain("no bus"); }, false,
       "keychain read failed, treating as signed out: No OS keychain available: no bus\n"},
  };
  for (auto& c : cases) {
    Harness h;
    c.state(*h.keychain);
    ::testing::internal::CaptureStderr();
    // Runs between the start and end of the capture with nothing else, so the logged text can be
    // compared whole, and an empty one proves silence.
    bool signed_in = h.sign_in().has_session();
    std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(signed_in, c.signed_in);
    EXPECT_EQ(logged, c.logged);
  }
}

}  // namespace
}  // namespace tt::auth
