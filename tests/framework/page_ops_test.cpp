/*
 * Sends page operations through handle_page_operation and checks what runs, on which window and
 * with what answer. The tests go through call, which builds an Invoke whose Resolver fills in an
 * Answer, and then look at that answer, the fake application or the recorded hook calls. The
 * capability is checked before the operation runs, so a refused call must leave no trace in the
 * application. Commands carry the prefix "fw:", which the capability's list leaves out.
 */
#include <gtest/gtest.h>

#include "framework/fake/fake_app.h"
#include "framework/page_ops.h"

namespace tt::fw {
namespace {

// What the resolver delivered. The answered flag tells a rejection from no answer at all, since ok
// is false in both.
struct Answer {
  bool answered = false;
  bool ok = false;
  Json payload;
};

class PageOperations : public ::testing::Test {
 protected:
  PageOperations() {
    // settings is listed here but never added to the application, so a granted call can still fail
    // for want of a window.
    capability_.windows = {"main", "settings"};
    capability_.operations = {"window.close", "window.start_dragging", "window.is_focused", "window.set_title", "app.version",
                              "opener.open_url", "event.emit", "event.emit_to", "event.listen", "event.unlisten",
                              "updater.check", "autostart.enable", "autostart.is_enabled"};
    app_.add_window({.label = "main", .title = "Tovarin Time"});
  }

  // Returns the answer as it stands when handle_page_operation returns, so an operation that
  // answers later would show as unanswered. The shared pointer keeps the Answer alive for as long
  // as a copy of the resolver exists.
  Answer call(const std::string& window, const std::string& command, Json args = Json::object()) {
    auto answer = std::make_shared<Answer>();
    Invoke invoke{command, std::move(args), window, Resolver([answer](bool ok, const JsonText& payload) {
                    *answer = {true, ok, payload.value()};
                  })};
    // Tells whether the name was taken at all, which is separate from whether the operation
    // succeeded.
    handled_ = handle_page_operation(app_, capability_, invoke, hooks_);
    return *answer;
  }

  fake::FakeApp app_;
  Capability capability_;
  std::vector<std::string> hook_calls_;
  // The listen hook hands out the id of the new listener. The fixed 7 lets the tests follow it
  // into the page's answer and back into the unlisten hook.
  PageHooks hooks_{[this](const std::string& event) {
                     hook_calls_.push_back("listen " + event);
                     return std::uint64_t{7};
                   },
                   [this](std::uint64_t id) { hook_calls_.push_back("unlisten " + std::to_string(id)); },
                   [this] { hook_calls_.push_back("close"); }};
  bool handled_ = false;
};

TEST_F(PageOperations, RefusedBeforeRunningWhenNotGranted) {
  struct Case {
    const char* window;
    const char* command;
    Json args;
  };
  // The first three fail on the operation, from a listed window. The last is a granted operation
  // from a window that is not listed.
  const Case cases[] = {
      {"main", "fw:window.set_size", {{"width", 1}}},
      {"main", "fw:window.show", Json::object()},
      {"main", "fw:shortcut.register", {{"accelerator", "Ctrl+K"}}},
      {"stranger", "fw:opener.open_url", {{"url", "https://example.com"}}},
  };
  for (const auto& c : cases) {
    auto answer = call(c.window, c.command, c.args);
    // A refusal still counts as handled, because the prefixed name was taken and answered.
    EXPECT_TRUE(handled_);
    ASSERT_TRUE(answer.answered) << c.command;
    EXPECT_FALSE(answer.ok);
    EXPECT_NE(answer.payload.get<std::string>().find("not allowed"), std::string::npos) << answer.payload;
  }
  // The stranger's URL would have been opened for main, so an empty list shows that the check came
  // before the opener.
  EXPECT_TRUE(app_.fake_opener().opened().empty());
}

TEST_F(PageOperations, OpenerTakesOnlyItsFourPatterns) {
  EXPECT_TRUE(call("main", "fw:opener.open_url", {{"url", "https://example.com/docs/desktop"}}).ok);
  EXPECT_TRUE(call("main", "fw:opener.open_url", {{"url", "mailto:a@example.com"}}).ok);
  auto refused = call("main", "fw:opener.open_url", {{"url", "file:///etc/passwd"}});
  EXPECT_FALSE(refused.ok);
  EXPECT_FALSE(call("main", "fw:opener.open_url", {{"url", 5}}).ok);
  // The refused URL and the number never reached the opener.
  EXPECT_EQ(app_.fake_opener().opened(), (std::vector<std::string>{"https://example.com/docs/desktop", "mailto:a@example.com"}));
}

TEST_F(PageOperations, WindowOperationsActOnTheCallingWindow) {
  EXPECT_TRUE(call("main", "fw:window.set_title", {{"title", "General"}}).ok);
  EXPECT_EQ(app_.fake_window("main")->title(), "General");
  auto focused = call("main", "fw:window.is_focused");
  EXPECT_TRUE(focused.ok);
  EXPECT_EQ(focused.payload, false);
  // The window's own error text must reach the page as the payload.
  app_.fake_window("main")->make_fail("is_focused", "gone");
  EXPECT_EQ(call("main", "fw:window.is_focused").payload, "gone");
  EXPECT_FALSE(call("settings", "fw:window.is_focused").ok);  // granted, but the window does not exist
  EXPECT_TRUE(call("main", "fw:window.start_dragging").ok);
  EXPECT_EQ(app_.fake_window("main")->drags(), 1);
  EXPECT_TRUE(call("main", "fw:window.close").ok);
  // Closing goes through the close hook, and the window operations before it call no hook.
  EXPECT_EQ(hook_calls_, std::vector<std::string>{"close"});
}

TEST_F(PageOperations, EventsApplicationAndPlugins) {
  auto listen = call("main", "fw:event.listen", {{"event", "theme-changed"}});
  EXPECT_EQ(listen.payload, 7);
  EXPECT_TRUE(call("main", "fw:event.unlisten", {{"event", "theme-changed"}, {"id", 7}}).ok);
  // Must fail and leave no second "unlisten" entry in the hook calls compared at the end.
  EXPECT_FALSE(call("main", "fw:event.unlisten", {{"id", "7"}}).ok);
  // Sent without a payload, the event still goes out, with null in its place.
  EXPECT_TRUE(call("main", "fw:event.emit", {{"event", "session-changed"}}).ok);
  EXPECT_TRUE(call("main", "fw:event.emit_to", {{"target", "main"}, {"event", "entry:saved"}, {"payload", {{"token", 1}}}}).ok);
  EXPECT_FALSE(call("main", "fw:event.emit", Json::object()).ok);
  auto events = app_.events();
  // The emit without an event name was rejected and adds nothing here.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].event, "session-changed");
  EXPECT_TRUE(events[0].payload.is_null());
  EXPECT_EQ(events[1].label, "main");
  EXPECT_EQ(events[1].payload, (Json{{"token", 1}}));
  EXPECT_EQ(call("main", "fw:app.version").payload, "1.0.45");
  EXPECT_TRUE(call("main", "fw:autostart.enable").ok);
  EXPECT_EQ(call("main", "fw:autostart.is_enabled").payload, true);
  EXPECT_EQ(hook_calls_, (std::vector<std::string>{"listen theme-changed", "unlisten 7"}));
}

TEST_F(PageOperations, UpdaterSeam) {
  // The operation is granted, but no updater has been set yet, so the page gets this text.
  EXPECT_EQ(call("main", "fw:updater.check").payload, "The updater is not available.");
  // Answers at once, because call reads the answer as soon as the operation returns.
  struct Recorder : Updater {
    std::vector<std::string> operations;
    void handle(const std::string& operation, const Json&, Resolver resolver) override {
      operations.push_back(operation);
      resolver.resolve(nullptr);
    }
  };
  auto updater = std::make_shared<Recorder>();
  app_.set_updater(updater);
  EXPECT_TRUE(call("main", "fw:updater.check").ok);
  // The updater receives the bare operation name, without "fw:updater.".
  EXPECT_EQ(updater->operations, std::vector<std::string>{"check"});
}

TEST_F(PageOperations, OnlyPrefixedNamesAreTaken) {
  call("main", "update_mode");
  EXPECT_FALSE(handled_);
  // Granted on purpose, so that the failure comes from the unknown name and not from the
  // capability.
  capability_.operations.insert("window.frobnicate");
  auto unknown = call("main", "fw:window.frobnicate");
  EXPECT_TRUE(handled_);
  EXPECT_FALSE(unknown.ok);
}

}  // namespace
}  // namespace tt::fw
