#include "src/auth/callback.h"

#include <optional>

#include "src/auth/form.h"
#include "src/auth/pkce.h"
#include "src/auth/url.h"

namespace tt::auth {
namespace {

struct PageFilling {
  const char* status;
  const char* accent_light;
  const char* accent_dark;
  const char* icon_path;
  const char* heading;
  const char* text;
};

constexpr PageFilling kSuccess{"200 OK", "#008200", "#00a800",
                               R"(<path d="M12 20.5l5.5 5.5L28 14" stroke-linejoin="round"/>)",
                               "Signed in", "You can close this window and go back to Tovarin Time."};
constexpr PageFilling kFailure{"400 Bad Request", "#e5002a", "#ff1a44",
                               R"(<path d="M14 14l12 12M26 14L14 26"/>)", "Sign-in failed",
                               "Go back to Tovarin Time and try again."};

std::string page_html(const PageFilling& f) {
  std::string html = R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Tovarin Time</title>
<style>
:root{color-scheme:light dark;--bg:#e8e8e8;--fg:#000000;--card:#ffffff;--title:#000000;--muted:#585858;--accent:)html";
  html += f.accent_light;
  html += R"html(;--ring:rgba(0,0,0,.03);--drop:rgba(0,0,0,.08)}
@media (prefers-color-scheme:dark){:root{--bg:#0c0c0c;--fg:#c8c8c8;--card:#181818;--title:#ffffff;--muted:#989898;--accent:)html";
  html += f.accent_dark;
  html += R"html(;--ring:rgba(0,0,0,.4);--drop:rgba(0,0,0,.55)}}
html,body{height:100%}
body{margin:0;display:flex;align-items:center;justify-content:center;background:var(--bg);color:var(--fg);font-family:-apple-system,BlinkMacSystemFont,"Segoe UI",Roboto,Cantarell,sans-serif}
.card{display:flex;flex-direction:column;align-items:center;gap:16px;max-width:320px;padding:40px 32px;text-align:center;background:var(--card);border-radius:12px;box-shadow:0 0 0 1px var(--ring),0 6px 16px -6px var(--drop)}
.brand{height:22px;width:auto;color:var(--title)}
.icon{width:40px;height:40px}
h1{margin:0;font-size:20px;font-weight:600;color:var(--title)}
p{margin:0;font-size:14px;color:var(--muted)}
</style>
</head>
<body>
<main class="card">
<svg class="brand" viewBox="0 0 434 80" role="img" aria-label="Tovarin"><circle cx="40" cy="40" r="31" fill="none" stroke="currentColor" stroke-width="8"/><path d="M40 22v18l12 8" fill="none" stroke="currentColor" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/><text x="92" y="60" font-size="58" font-weight="700" fill="currentColor" font-family="inherit">Tovarin</text></svg>
<svg class="icon" viewBox="0 0 40 40" aria-hidden="true" fill="none" stroke="var(--accent)" stroke-width="3" stroke-linecap="round"><circle cx="20" cy="20" r="18.5"/>)html";
  html += f.icon_path;
  html += R"html(</svg>
<h1>)html";
  html += f.heading;
  html += R"html(</h1>
<p>)html";
  html += f.text;
  html += R"html(</p>
</main>
</body>
</html>
)html";
  return html;
}

}  // namespace

Result<std::string> parse_callback(std::string_view target, std::string_view expected_state) {
  auto url = parse_url("http://127.0.0.1" + std::string(target));
  if (!url) return fail("Malformed callback URL.");
  if (url->path != "/callback") return fail("Unexpected path on the loopback listener.");
  std::optional<std::string> state, code, error;
  for (auto& [name, value] : form_decode(url->query.value_or(""))) {
    if (name == "state") state = std::move(value);
    else if (name == "code") code = std::move(value);
    else if (name == "error") error = std::move(value);
  }
  if (!same_secret(state.value_or(""), expected_state) || !state) {
    return fail("The sign-in response did not match this request. Nothing was stored.");
  }
  if (error) return fail("The sign-in was refused: " + *error);
  if (!code) return fail("The sign-in response carried no code.");
  return *code;
}

std::string callback_response(CallbackPage page) {
  const PageFilling& filling = page == CallbackPage::success ? kSuccess : kFailure;
  std::string body = page_html(filling);
  return std::string("HTTP/1.1 ") + filling.status +
         "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace tt::auth
