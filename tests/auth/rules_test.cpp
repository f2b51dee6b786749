// The pure rules of sign-in: proof key, form coding, callback targets and page, status wording,
// token and userinfo records, expiry margin, body decoding and the origin rule.

#include <gtest/gtest.h>

#include <set>

#include "src/auth/callback.h"
#include "src/auth/form.h"
#include "src/auth/http.h"
#include "src/auth/pkce.h"
#include "src/auth/records.h"
#include "src/auth/sign_in.h"
#include "src/auth/text.h"
#include "src/auth/url.h"

namespace tt::auth {
namespace {

TEST(ProofKey, ChallengeOfTheRfcExample) {
  EXPECT_EQ(challenge_for("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(ProofKey, VerifiersAreFreshUrlSafeAndFortyThreeLong) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    auto verifier = new_verifier();
    ASSERT_TRUE(verifier.ok());
    EXPECT_EQ(verifier->size(), 43u);
    EXPECT_EQ(verifier->find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_EQ(challenge_for(*verifier).size(), 43u);
    seen.insert(*verifier);
  }
  EXPECT_EQ(seen.size(), 64u);
}

TEST(ProofKey, SecretComparison) {
  EXPECT_TRUE(same_secret("abc", "abc"));
  EXPECT_TRUE(same_secret("", ""));
  EXPECT_FALSE(same_secret("abc", "abd"));
  EXPECT_FALSE(same_secret("abc", "abcd"));
  EXPECT_FALSE(same_secret("", "a"));
}

TEST(Form, EncodesAsTheAuthorizeQueryNeeds) {
  EXPECT_EQ(form_encode({{"response_type", "code"},
                         {"client_id", "tovarin-desktop"},
                         {"redirect_uri", "http://127.0.0.1:47821/callback"},
                         {"scope", "time:read time:write offline_access openid profile email"}}),
            "response_type=code&client_id=tovarin-desktop&redirect_uri=http%3A%2F%2F127.0.0.1%"
            "3A47821%2Fcallback&scope=time%3Aread+time%3Awrite+offline_access+openid+profile+email");
  EXPECT_EQ(form_encode({{"k", "*-._~!'()+&=\xC3\xA9"}}), "k=*-._%7E%21%27%28%29%2B%26%3D%C3%A9");
}

TEST(Form, DecodeCases) {
  struct Case {
    std::string query;
    FormPairs pairs;
  } cases[] = {
      {"", {}},
      {"a=1&&b=2", {{"a", "1"}, {"b", "2"}}},
      {"a+b=c+d", {{"a b", "c d"}}},
      {"x=%41%2b%zz%4", {{"x", "A+%zz%4"}}},
      {"flag", {{"flag", ""}}},
      {"k=a=b", {{"k", "a=b"}}},
      {"bad=%FF", {{"bad", "\xEF\xBF\xBD"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(form_decode(c.query), c.pairs) << c.query;
}

TEST(Callback, TargetCases) {
  const std::string S = "state-S";
  const std::string mismatch = "The sign-in response did not match this request. Nothing was stored.";
  struct Case {
    std::string target;
    std::string code;   // expected code when ok
    std::string error;  // expected text when failing
  } cases[] = {
      {"/callback?state=state-S&code=C", "C", ""},
      {"/callback?code=C&state=state-S", "C", ""},
      {"/callback?state=state-S&code=", "", ""},
      {"/callback?state=state-S&code=a%2Bb+c&extra=1", "a+b c", ""},
      {"/callback?state=state-S&code=C1&code=C2", "C2", ""},
      {"/callback/?state=state-S&code=C", "", "Unexpected path on the loopback listener."},
      {"/Callback?state=state-S&code=C", "", "Unexpected path on the loopback listener."},
      {"/other?state=state-S&code=C", "", "Unexpected path on the loopback listener."},
      {"/callback?code=C&state=state-S&state=X", "", mismatch},
      {"/callback?code=C", "", mismatch},
      {"/callback?state=&code=C", "", mismatch},
      {"/callback?state=state-&code=C", "", mismatch},
      {"/callback?state=state-S&error=access_denied&code=C", "", "The sign-in was refused: access_denied"},
      {"/callback?state=state-S&error=", "", "The sign-in was refused: "},
      {"/callback?error=access_denied", "", mismatch},
      {"/callback?state=state-S", "", "The sign-in response carried no code."},
      {"/callback", "", mismatch},
      {":99999/callback", "", "Malformed callback URL."},
      {"*", "", "Malformed callback URL."},
  };
  for (const auto& c : cases) {
    auto result = parse_callback(c.target, S);
    if (c.error.empty()) {
      ASSERT_TRUE(result.ok()) << c.target << ": " << result.error();
      EXPECT_EQ(*result, c.code) << c.target;
    } else {
      ASSERT_FALSE(result.ok()) << c.target;
      EXPECT_EQ(result.error(), c.error) << c.target;
    }
  }
}

TEST(Callback, ResponsesCarryTheirPageAndItsExactLength) {
  struct Case {
    CallbackPage page;
    std::string status_line, heading, text, accent_light, accent_dark;
  } cases[] = {
      {CallbackPage::success, "HTTP/1.1 200 OK\r\n", "Signed in",
       "You can close this window and go back to Tovarin Time.", "#008200", "#00a800"},
      {CallbackPage::failure, "HTTP/1.1 400 Bad Request\r\n", "Sign-in failed",
       "Go back to Tovarin Time and try again.", "#e5002a", "#ff1a44"},
  };
  for (const auto& c : cases) {
    std::string response = callback_response(c.page);
    EXPECT_EQ(response.rfind(c.status_line, 0), 0u);
    std::size_t split = response.find("\r\n\r\n");
    ASSERT_NE(split, std::string::npos);
    std::string head = response.substr(0, split + 2), page = response.substr(split + 4);
    EXPECT_NE(head.find("Content-Type: text/html; charset=utf-8\r\n"), std::string::npos);
    EXPECT_NE(head.find("Content-Length: " + std::to_string(page.size()) + "\r\n"), std::string::npos);
    EXPECT_NE(head.find("Connection: close\r\n"), std::string::npos);
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    for (const auto& piece : {c.heading, c.text, c.accent_light, c.accent_dark,
                              std::string("<title>Tovarin Time</title>")}) {
      EXPECT_NE(page.find(piece), std::string::npos) << piece;
    }
  }
}

TEST(Status, WordingOfStatusCodes) {
  std::pair<long, std::string> cases[] = {
      {400, "400 Bad Request"},       {401, "401 Unauthorized"},
      {503, "503 Service Unavailable"}, {302, "302 Found"},
      {299, "299 <unknown status code>"}, {599, "599 <unknown status code>"},
      {429, "429 Too Many Requests"},  {408, "408 Request Timeout"},
  };
  for (const auto& [status, text] : cases) EXPECT_EQ(status_text(status), text);
}

TEST(Status, DefinitiveRefusals) {
  for (long status : {300L, 302L, 400L, 401L, 403L, 404L, 407L, 409L, 499L, 600L}) {
    EXPECT_TRUE(refusal_is_definitive(status)) << status;
  }
  for (long status : {408L, 429L, 500L, 503L, 599L}) {
    EXPECT_FALSE(refusal_is_definitive(status)) << status;
  }
}

TEST(Records, TokenResponses) {
  auto full = read_token_response(
      R"({"scope":"s","expires_in":120,"refresh_token":"r","access_token":"a","other":[1]})");
  ASSERT_TRUE(full.ok()) << full.error();
  EXPECT_EQ(full->access_token, "a");
  EXPECT_EQ(full->refresh_token, "r");
  EXPECT_EQ(full->expires_in, 120);
  EXPECT_EQ(full->scope, "s");

  auto bare = read_token_response(R"({"access_token":"a","refresh_token":null,"scope":null})");
  ASSERT_TRUE(bare.ok());
  EXPECT_FALSE(bare->refresh_token);
  EXPECT_EQ(session_from(*bare, 1000), (Session{"a", 4600, "time:read time:write"}));
  EXPECT_EQ(session_from(*full, 1000), (Session{"a", 1120, "s"}));

  struct Bad {
    std::string text, reason;
  } bad[] = {
      {"not json", "parse error"},
      {"", "parse error"},
      {"[1]", "invalid type: array, expected struct TokenResponse"},
      {"\"x\"", "invalid type: string, expected struct TokenResponse"},
      {"{}", "missing field `access_token`"},
      {R"({"access_token":5})", "invalid type for `access_token`: number, expected a string"},
      {R"({"access_token":"a","expires_in":"60"})", "`expires_in`: string, expected a 64-bit integer"},
      {R"({"access_token":"a","expires_in":1.5})", "`expires_in`: number, expected a 64-bit integer"},
      {R"({"access_token":"a","expires_in":18446744073709551615})", "out of range"},
  };
  for (const auto& c : bad) {
    auto result = read_token_response(c.text);
    ASSERT_FALSE(result.ok()) << c.text;
    EXPECT_NE(result.error().find(c.reason), std::string::npos) << c.text << " -> " << result.error();
    EXPECT_EQ(result.error().find("[json.exception"), std::string::npos);
  }
}

TEST(Records, ExpiryNeverOverflows) {
  TokenResponse answer{"a", std::nullopt, std::numeric_limits<std::int64_t>::max(), std::nullopt};
  EXPECT_EQ(session_from(answer, 1000).expires_at, std::numeric_limits<std::int64_t>::max());
}

TEST(Records, UserInfoReadingAndAnswer) {
  auto named = read_userinfo(R"({"name":"Ada","sub":"1","email":null})");
  ASSERT_TRUE(named.ok());
  EXPECT_EQ(to_json(*named).dump(), R"({"name":"Ada","email":null})");
  auto both = read_userinfo(R"({"email":"a@b.c","name":"Ada"})");
  ASSERT_TRUE(both.ok());
  EXPECT_EQ(to_json(*both).dump(), R"({"name":"Ada","email":"a@b.c"})");
  auto list = read_userinfo("[]");
  ASSERT_FALSE(list.ok());
  EXPECT_NE(list.error().find("struct UserInfo"), std::string::npos);
  EXPECT_FALSE(read_userinfo(R"({"name":1})").ok());
  EXPECT_EQ(to_json(Session{"a", 7, "s"}).dump(), R"({"access_token":"a","expires_at":7,"scope":"s"})");
}

TEST(Expiry, MarginBoundary) {
  const Session session{"a", 1000, "s"};
  std::pair<std::int64_t, bool> cases[] = {{0, true}, {939, true}, {940, false}, {941, false}, {1000, false}};
  for (const auto& [now, fresh] : cases) EXPECT_EQ(still_fresh(session, now), fresh) << now;
}

TEST(Text, BodiesDecodeByMarkThenCharsetThenUtf8) {
  struct Case {
    std::string bytes, content_type, text;
  } cases[] = {
      {"caf\xC3\xA9", "application/json", "caf\xC3\xA9"},
      {"caf\xE9", "text/plain; charset=ISO-8859-1", "caf\xC3\xA9"},
      {"caf\xE9", "text/plain;charset=\"latin1\"", "caf\xC3\xA9"},
      {"\x80", "text/plain; charset=windows-1252", "\xE2\x82\xAC"},
      {"caf\xE9", "text/plain; charset=no-such-charset", "caf\xEF\xBF\xBD"},
      {"\xEF\xBB\xBFok", "text/plain; charset=latin1", "ok"},
      {std::string("\xFF\xFEo\0k\0", 6), "", "ok"},
      {std::string("\xFE\xFF\0o\0k", 6), "", "ok"},
      {std::string("o\0k\0", 4), "text/plain; charset=utf-16le", "ok"},
      {"a\xC0\xAFz\xED\xA0\x80!\xF0\x9F\x98", "", "a\xEF\xBF\xBD\xEF\xBF\xBDz\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD!\xEF\xBF\xBD"},
      {"\xF0\x9F\x98\x80", "", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_body(c.bytes, c.content_type), c.text) << c.content_type;
}

TEST(Origin, OnlyTheConfiguredOriginAndPlainHttpOnlyOnLoopback) {
  const std::string other = "Sign-in requests go only to the configured Tovarin service.";
  const std::string insecure =
      "Sign-in needs an https origin; plain http is allowed only for a loopback address.";
  struct Case {
    std::string requested, configured, error;
  } cases[] = {
      {"https://time.example.test", "https://time.example.test", ""},
      {"http://127.0.0.1:47900", "http://127.0.0.1:47900", ""},
      {"http://localhost:8080", "http://localhost:8080", ""},
      {"http://[::1]:8080", "http://[::1]:8080", ""},
      {"https://evil.example.test", "https://time.example.test", other},
      {"https://time.example.test/", "https://time.example.test", other},
      {"http://127.0.0.1:47901", "http://127.0.0.1:47900", other},
      {"", "https://time.example.test", other},
      {"http://time.example.test", "http://time.example.test", insecure},
      {"ftp://127.0.0.1", "ftp://127.0.0.1", insecure},
  };
  for (const auto& c : cases) {
    Status status = check_origin(c.requested, c.configured);
    EXPECT_EQ(status.ok() ? "" : status.error(), c.error) << c.requested;
  }
}

}  // namespace
}  // namespace tt::auth
