#pragma once
// Drives `dispatch_command` as a page does, on the fake application with a real store file.

#include <memory>
#include <optional>
#include <string>

#include "framework/fake/fake_app.h"
#include "platform/fake/keychain_fake.h"
#include "platform/fake/sensing_fake.h"
#include "src/auth/sign_in.h"
#include "src/db/store.h"
#include "src/commands/dispatch.h"
#include "src/shell/session_state.h"
#include "src/shell/state.h"
#include "tests/db/temp_folder.h"

namespace tt::commands::testing {

using namespace tt::shell;

struct Reply {
  bool handled = false;
  bool answered = false;
  bool ok = false;
  fw::Json payload;  // the answer, or the rejection text
  std::string payload_text;  // the same as the page receives it
  std::string text() const { return payload.is_string() ? payload.get<std::string>() : payload.dump(); }
};

class ShellFixture {
 public:
  // The scripted platform and a sign-in over its keychain, as the shell's start-up registers them.
  ShellFixture() : app(folder.path()) {
    backends.keychain = keychain;
    app.manage(std::make_shared<platform::Backends>(backends));
    app.manage(auth::SignIn::create(auth::Options{.keychain = keychain}));
  }

  // Opens the store in the temp folder and registers it with the other state objects.
  std::shared_ptr<db::Db> open_store() {
    auto connection = db::open(folder / "time.sqlite");
    if (!connection) return nullptr;
    db = std::make_shared<db::Db>(std::move(*connection));
    app.manage(db);
    register_window_states(app);
    register_shell_states(app);
    return db;
  }

  void sign_in_as(bool signed_in) {
    if (signed_in)
      keychain->store(auth::kKeychainService, auth::kKeychainAccount, "refresh-token");
    else
      keychain->clear();
  }

  Reply call(const std::string& command, fw::Json args = fw::Json::object()) {
    auto reply = std::make_shared<Reply>();
    fw::Invoke invoke{command, std::move(args), "main",
                      fw::Resolver([reply](bool ok, const fw::JsonText& payload) {
                        reply->answered = true;
                        reply->ok = ok;
                        reply->payload = payload.value();
                        reply->payload_text = payload.text();
                      })};
    reply->handled = dispatch_command(app, invoke);
    return *reply;
  }

  std::optional<std::string> meta(const std::string& key) {
    auto value = db->with([&](db::Connection& c) { return db::meta_get(c, key); });
    return value.ok() ? *value : std::nullopt;
  }

  db::testing::TempFolder folder;
  std::shared_ptr<platform::fake::FakeKeychain> keychain = std::make_shared<platform::fake::FakeKeychain>();
  platform::Backends backends = platform::fake::backends();
  fw::fake::FakeApp app;
  std::shared_ptr<db::Db> db;
};

}  // namespace tt::commands::testing
