/*
 * Checks the two gates a page request meets: which URLs may be opened, and which operations a
 * window may call. The URL table needs no setup, while the capability test builds the program's
 * real context and asks check_capability about pairs of window and operation. The last test gives
 * parse_capability JSON of the wrong shape.
 */
#include <gtest/gtest.h>

#include "framework/capability.h"
#include "framework/config.h"

namespace tt::fw {
namespace {

TEST(PageMayOpen, OnlyMailTelAndWebUrls) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://example.com/docs/desktop", true},
      {"http://127.0.0.1:47900/download", true},
      {"HTTPS://example.com", true},
      {"mailto:someone@example.com", true},
      {"tel:+49301234", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https:example.com", false},
      {"ftp://example.com", false},
      {"tovarin-time://entry?day=2025-03-04", false},
      {"", false},
      {":https://x", false},
      {"smb://host/share", false},
  };
  for (const auto& c : cases) EXPECT_EQ(page_may_open(c.url), c.allowed) << c.url;
}

TEST(Capability, GrantsOnlyListedOperationsToListedWindows) {
  auto context = build_context();
  ASSERT_TRUE(context) << context.error();
  const auto& capability = context->capability;
  for (const char* window : {"entry", "getstarted", "main", "notify", "settings", "update", "welcome"}) {
    for (const char* granted : {"window.close", "window.is_focused", "window.is_visible", "window.set_title", "app.version",
                                "event.listen", "event.emit", "event.emit_to", "opener.open_url", "autostart.enable",
                                "autostart.is_enabled", "autostart.disable", "updater.check", "updater.install"})
      EXPECT_TRUE(check_capability(capability, window, granted)) << window << " " << granted;
    // The windows are the listed ones, so these refusals come from the operation list.
    for (const char* refused : {"window.set_size", "window.set_position", "window.show", "window.hide", "window.set_focus",
                                "window.set_decorations", "window.create", "deep_link.get_current", "shortcut.register"}) {
      auto answer = check_capability(capability, window, refused);
      ASSERT_FALSE(answer) << window << " " << refused;
      EXPECT_NE(answer.error().find("not allowed"), std::string::npos);
    }
  }
  // window.close is granted to the listed windows above, so only the unknown label can cause this
  // refusal.
  EXPECT_FALSE(check_capability(capability, "stranger", "window.close"));
}

TEST(Capability, MalformedDocumentsAreRefused) {
  // Each text is well-formed, because parse throws on bad syntax before parse_capability would
  // run.
  for (const char* text : {R"({})", R"({"windows": "main", "operations": []})", R"({"windows": [1], "operations": []})",
                           R"({"windows": [], "operations": [true]})", R"([])"})
    EXPECT_FALSE(parse_capability(nlohmann::json::parse(text))) << text;
}

}  // namespace
}  // namespace tt::fw
