/*
 * Checks the configuration embedded in the program by parsing it and comparing the result field by
 * field. The start windows are read from build_context, while parse_context is called directly
 * where a test needs its own service origin or a broken text. The embedded asset table is examined
 * separately for the bridge script, its hashes and the page files. A failed parse is a false
 * result with an error, so the tests assert success before they read a field.
 */
#include <gtest/gtest.h>

#include <regex>

#include "framework/config.h"
#include "framework/embedded.h"

namespace tt::fw {
namespace {

// Points into context.windows, so the result is valid only while that context lives and its list
// is unchanged. Null when no window has the label.
const WindowOptions* find(const Context& context, const std::string& label) {
  for (const auto& w : context.windows)
    if (w.label == label) return &w;
  return nullptr;
}

TEST(Config, IdentityAndExactlyTheTwoStartWindows) {
  auto context = build_context();
  ASSERT_TRUE(context) << context.error();
  EXPECT_EQ(context->info.name, "Tovarin Time");
  EXPECT_EQ(context->info.version, "1.0.45");
  EXPECT_EQ(context->info.identifier, "ai.morvik.tovarin.time");
  // The exact count and the two lookups below together rule out a third window.
  ASSERT_EQ(context->windows.size(), 2u);

  const auto* main = find(*context, "main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->page, "index.html");
  EXPECT_EQ(main->title, "Tovarin Time");
  EXPECT_EQ(main->inner_size, (LogicalSize{410, 500}));
  EXPECT_EQ(main->min_inner_size, (LogicalSize{410, 500}));
  EXPECT_FALSE(main->max_inner_size);
  EXPECT_FALSE(main->visible);
  EXPECT_TRUE(main->resizable);
  EXPECT_FALSE(main->maximizable);
  EXPECT_FALSE(main->decorations);
  EXPECT_TRUE(main->transparent);
  EXPECT_TRUE(main->shadow);
  EXPECT_FALSE(main->always_on_top);
  EXPECT_TRUE(main->skip_taskbar);
  EXPECT_TRUE(main->focus_on_show);
  EXPECT_FALSE(main->background_throttling);
  EXPECT_EQ(main->title_bar_style, TitleBarStyle::Overlay);

  const auto* notify = find(*context, "notify");
  ASSERT_NE(notify, nullptr);
  EXPECT_EQ(notify->page, "index.html?window=notify");
  EXPECT_EQ(notify->inner_size, (LogicalSize{360, 64}));
  EXPECT_FALSE(notify->min_inner_size);
  EXPECT_FALSE(notify->visible);
  EXPECT_FALSE(notify->resizable);
  EXPECT_TRUE(notify->maximizable);
  EXPECT_FALSE(notify->decorations);
  EXPECT_FALSE(notify->shadow);
  EXPECT_TRUE(notify->always_on_top);
  EXPECT_TRUE(notify->visible_on_all_workspaces);
  EXPECT_TRUE(notify->skip_taskbar);
  // Showing the notification must not take the focus from the window in use, unlike main above.
  EXPECT_FALSE(notify->focus_on_show);
  EXPECT_TRUE(notify->accept_first_mouse);
  EXPECT_TRUE(notify->background_throttling);
}

TEST(Config, PolicySchemeScopeAndUpdateFeed) {
  // The origin is made up for the test, so the expected texts show where it goes: into connect-src
  // and to the front of the update address.
  auto context = parse_context(std::string(embedded_config_json()), std::string(embedded_capability_json()),
                               "https://time.example.com", &embedded_assets());
  ASSERT_TRUE(context) << context.error();
  EXPECT_EQ(context->security_policy,
            "default-src 'self'; img-src 'self' data: asset: http://asset.localhost; style-src 'self' 'unsafe-inline'; "
            "connect-src 'self' https://time.example.com http://127.0.0.1:* ipc: http://ipc.localhost");
  EXPECT_EQ(context->local_file_scope, std::vector<std::string>{"$APPDATA/shots/**"});
  EXPECT_EQ(context->deep_link_schemes, std::vector<std::string>{"tovarin-time"});
  // The double-brace placeholders must still be there after parsing, which does not fill them in.
  EXPECT_EQ(context->update_endpoints,
            std::vector<std::string>{"https://time.example.com/api/desktop/updates/{{target}}/{{arch}}/"
                                     "{{current_version}}?bundle={{bundle_type}}"});
}

TEST(Config, EmbedsTheBridgeScriptAndItsHash) {
  const auto& assets = embedded_assets();
  EXPECT_NE(assets.bridge_script.find("nativeBridge"), std::string_view::npos);
  // With an empty list the loop below would pass without checking anything.
  ASSERT_FALSE(assets.script_hashes.empty());
  // A SHA-256 digest has 32 bytes, which base64 writes as 43 characters and one "=". The single
  // quotes belong to the policy syntax.
  const std::regex hash("'sha256-[A-Za-z0-9+/]{43}='");
  for (const auto& h : assets.script_hashes) EXPECT_TRUE(std::regex_match(h, hash)) << h;
  // Every embedded file decompresses; the page, when built, names its assets.
  for (const auto& file : assets.files) EXPECT_TRUE(decompress(file)) << file.path;
}

// The build makes the page itself, and the page talks to the service the native side signs in to.
TEST(Config, EmbedsThePageBuiltForTheNativeSidesOrigin) {
  const auto& assets = embedded_assets();
  ASSERT_NE(assets.find("/index.html"), nullptr);
  // One script that names the origin is enough, so the results are joined with "or".
  bool names_origin = false;
  for (const auto& file : assets.files)
    if (file.mime == "text/javascript") names_origin |= decompress(file)->find(TOVARIN_SERVICE_ORIGIN) != std::string::npos;
  EXPECT_TRUE(names_origin) << TOVARIN_SERVICE_ORIGIN;
}

TEST(Config, MalformedConfigurationsFail) {
  const std::string capability = R"({"windows": [], "operations": []})";
  // In order: empty text, a list in place of an object, a missing name and identifier, a window
  // without a label, and a policy entry that is a list.
  for (const char* config : {"", "[]", R"({"version": "1"})", R"({"product_name": "a", "version": "1", "identifier": "x",
      "start_windows": [{"title": "no label"}]})", R"({"product_name": "a", "version": "1", "identifier": "x",
      "page_policy": [[]]})"})
    EXPECT_FALSE(parse_context(config, capability, "https://x", &embedded_assets())) << config;
  // The roles are swapped here: the broken text is the capability, a lone brace.
  EXPECT_FALSE(parse_context(R"({"product_name": "a", "version": "1", "identifier": "x"})", "{", "https://x", &embedded_assets()));
}

}  // namespace
}  // namespace tt::fw
