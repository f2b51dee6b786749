#include "src/watch/sampler.h"

#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/clock.h"
#include "core/worker.h"
#include "src/db/activity.h"
#include "src/db/settings.h"
#include "src/watch/probes.h"

namespace tt::watch {
namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

namespace keys = db::settings;

std::optional<std::string> setting(db::Connection& connection, const char* key) {
  auto value = db::meta_get(connection, key);
  return value ? *value : std::nullopt;
}

}  // namespace

nlohmann::ordered_json titles_bubble() {
  return {{"id", ""},
          {"kind", "titles"},
          {"title", "Window titles are no longer being recorded"},
          {"body",
           "Accessibility access was turned off, so activity is being recorded as app names only. Nothing else has "
           "stopped."},
          {"actions", {{{"id", "settings"}, {"label", "Open settings"}, {"primary", true}, {"target", "tracking"}}}},
          {"fadeMs", 10000}};
}

SamplerProbes probes_from(const platform::Backends& backends) {
  return {backends.foreground(), backends.idle(), backends.input_counts(), backends.accessibility_trusted};
}

Sampler::Sampler(fw::App& app, SamplerProbes probes) : app_(app), probes_(std::move(probes)) {
  state_.trusted = probes_.trusted();
  state_.keys_baseline = probes_.input->keys();
  state_.clicks_baseline = probes_.input->clicks();
  if (auto db = app_.state<db::Db>()) {
    (void)db->with([](db::Connection& connection) -> Status {
      (void)db::meta_set(connection, keys::kActivityCurrentApp, "");
      (void)db::meta_set(connection, keys::kActivityCurrentAppName, "");
      return {};
    });
  }
}

Snapshot Sampler::snapshot(db::Db& db, std::int64_t now, bool& readable) {
  Snapshot snap;
  snap.now = now;
  // One read transaction: the file is locked and checked once for all of them, not once a read.
  readable = db.with([&](db::Connection& connection) -> Status {
                 return connection.transaction("BEGIN", [&]() -> Status {
                   snap.recording = keys::is_on(setting(connection, keys::kActivityEnabled));
                   snap.titles_wanted = keys::records_titles(setting(connection, keys::kActivityDetail));
                   snap.input_counting = keys::is_on(setting(connection, keys::kActivityInput));
                   snap.idle_threshold = idle_threshold_seconds(setting(connection, keys::kIdleMinutes));
                   if (auto blocked = db::blocked_keys(connection)) snap.blocked = std::move(*blocked);
                   snap.tab = parse_tab(setting(connection, keys::kBrowserTab));
                   return {};
                 });
               }).ok();
  if (!readable || !snap.recording) return snap;
  // The probes run outside the store lock.
  snap.trusted = probes_.trusted();
  snap.idle_seconds = probes_.idle->idle_seconds();
  snap.front = foreground_of(probes_.foreground->front(snap.titles_wanted && snap.trusted), ::getpid());
  snap.keys = probes_.input->keys();
  snap.clicks = probes_.input->clicks();
  return snap;
}

void Sampler::tick(std::int64_t now) {
  auto db = app_.state<db::Db>();
  auto current = app_.state<Current>();
  if (!db || !current) return;
  bool readable = false;
  Snapshot snap = snapshot(*db, now, readable);
  if (!readable) return;
  TickResult result = sampler_tick(std::move(state_), snap);
  state_ = std::move(result.state);
  apply(*db, *current, result.effects);
}

void Sampler::apply(db::Db& db, Current& current, std::vector<Effect>& effects) {
  auto write = [&](OpenBlock& block) {
    (void)db.with([&](db::Connection& connection) -> Status {
      flush(connection, block);
      return {};
    });
  };
  for (auto& effect : effects) {
    std::visit(Overloaded{
                   [&](ReportTrustLost&) {
                     (void)app_.emit("activity-permission-changed", permission_json(false));
                     if (auto poster = app_.state<BubblePoster>(); poster && poster->post) poster->post(titles_bubble());
                   },
                   [&](PublishApp& p) { publish_app(db, last_pair_, p.pair); },
                   [&](WriteClosed& w) { write(w.block); },
                   [&](FlushOpen&) { write(*state_.open); },
                   [&](EmitBlock& e) { (void)app_.emit("activity-block", block_json(e.block)); },
                   [&](Purge& p) {
                     (void)db.with([&](db::Connection& connection) { return db::activity_purge(connection, p.cutoff); });
                   },
                   [&](PublishCurrent&) { publish(current, state_.open); },
               },
               effect);
  }
}

[[noreturn]] void run(fw::App& app, SamplerProbes probes) {
  Sampler sampler(app, std::move(probes));
  for (;;) {
    std::this_thread::sleep_for(std::chrono::seconds(5));
    sampler.tick(unix_now());
  }
}

void spawn(fw::App& app, const platform::Backends& backends) {
  app.manage(std::make_shared<Current>());
  spawn_detached_or_abort([&app, backends] { run(app, probes_from(backends)); });
}

}  // namespace tt::watch
