#include "platform/fake/sensing_fake.h"

#include <cmath>
#include <functional>
#include <mutex>

#include "platform/fake/keychain_fake.h"
#include "platform/fake/shared_signal_fake.h"

namespace tt::platform {
namespace {

struct Script {
  std::mutex mutex;
  std::optional<FrontWindow> front;
  int front_calls = 0;
  int front_title_calls = 0;
  bool trusted = true;
  bool display = true;
  double idle = 0;
  std::uint32_t keys = 0, clicks = 0;
  std::vector<std::string> apps;
  Result<RgbImage> capture = fail(kScreenUnreadable);
  std::vector<std::function<void()>> sleepers;
};

Script& script() {
  static Script instance;
  return instance;
}

template <typename F>
auto locked(F&& f) {
  std::lock_guard lock(script().mutex);
  return f(script());
}

class FakeForeground : public ForegroundProbe {
 public:
  std::optional<FrontWindow> front(bool with_title) override {
    return locked([&](Script& s) {
      ++s.front_calls;
      if (with_title) ++s.front_title_calls;
      auto window = s.front;
      if (window && !with_title) window->title.clear();
      return window;
    });
  }
};

class FakeIdle : public IdleProbe {
 public:
  double idle_seconds() override { return locked([](Script& s) { return s.idle; }); }
};

class FakeInput : public InputCounter {
 public:
  std::uint32_t keys() const override { return locked([](Script& s) { return s.keys; }); }
  std::uint32_t clicks() const override { return locked([](Script& s) { return s.clicks; }); }
};

}  // namespace

namespace fake {

Backends backends() {
  return Backends{
      .foreground = [] { return std::unique_ptr<ForegroundProbe>(std::make_unique<FakeForeground>()); },
      .idle = [] { return std::unique_ptr<IdleProbe>(std::make_unique<FakeIdle>()); },
      .input_counts = [] { return std::unique_ptr<InputCounter>(std::make_unique<FakeInput>()); },
      .capture_front_display = [] { return locked([](Script& s) { return s.capture; }); },
      .running_app_names = [] { return locked([](Script& s) { return s.apps; }); },
      .keychain = std::make_shared<FakeKeychain>(),
      .on_will_sleep =
          [](std::function<void()> will_sleep) {
            locked([&](Script& s) {
              s.sleepers.push_back(std::move(will_sleep));
              return 0;
            });
          },
      .accessibility_trusted = [] { return locked([](Script& s) { return s.trusted; }); },
      .request_accessibility = [] {},
      .open_accessibility_settings = [] {},
      .display_available = [] { return locked([](Script& s) { return s.display; }); },
      .post_shared_signal = post_shared_signal,
      .observe_shared_signal = observe_shared_signal,
  };
}

void set_front(std::optional<FrontWindow> window) {
  locked([&](Script& s) { return s.front = std::move(window), 0; });
}
int front_calls() { return locked([](Script& s) { return s.front_calls; }); }
int front_title_calls() { return locked([](Script& s) { return s.front_title_calls; }); }
void set_trusted(bool trusted) { locked([&](Script& s) { return s.trusted = trusted, 0; }); }
void set_display(bool available) { locked([&](Script& s) { return s.display = available, 0; }); }
void set_idle_seconds(double seconds) { locked([&](Script& s) { return s.idle = seconds, 0; }); }
void set_input(std::uint32_t keys, std::uint32_t clicks) {
  locked([&](Script& s) { return s.keys = keys, s.clicks = clicks, 0; });
}
void set_running_apps(std::vector<std::string> names) {
  locked([&](Script& s) { return s.apps = std::move(names), 0; });
}
void set_capture(Result<RgbImage> image) { locked([&](Script& s) { return s.capture = std::move(image), 0; }); }

void announce_sleep() {
  auto sleepers = locked([](Script& s) { return s.sleepers; });
  for (auto& sleeper : sleepers) sleeper();
}

}  // namespace fake
}  // namespace tt::platform
