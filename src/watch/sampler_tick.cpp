#include "src/watch/sampler_tick.h"

#include <cmath>
#include <limits>

#include "src/db/settings.h"
#include "src/watch/site_key.h"

namespace tt::watch {
namespace {

constexpr std::int64_t kYoungBlock = 10;        // a block is written once its span reaches this
constexpr std::int64_t kFlushEvery = 300;       // then updated at most this often
constexpr std::int64_t kFreshTab = 30;          // a tab record younger than this is always used
constexpr std::int64_t kPurgeEvery = 86'400;
constexpr std::int64_t kKeepActivity = 2'592'000;

std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
  std::int64_t out;
  if (__builtin_sub_overflow(a, b, &out)) return b < 0 ? std::numeric_limits<std::int64_t>::max()
                                                       : std::numeric_limits<std::int64_t>::min();
  return out;
}

std::int64_t counter_delta(std::uint32_t now, std::uint32_t baseline) {
  return static_cast<std::int64_t>(static_cast<std::uint32_t>(now - baseline));
}

// The tab's address when it belongs to the front application and is recent enough.
std::optional<std::string> usable_url(const Snapshot& snap, const Foreground& front,
                                      const std::optional<OpenBlock>& open) {
  if (!snap.tab || snap.tab->app_key != front.app_key) return std::nullopt;
  std::int64_t age = saturating_sub(snap.now, snap.tab->at);
  if (age < 0) return std::nullopt;
  if (age < kFreshTab || (open && open->started_at <= snap.tab->at)) return snap.tab->url;
  return std::nullopt;
}

class Tick {
 public:
  Tick(SamplerState state, const Snapshot& snap) : s_(std::move(state)), snap_(snap) {}

  TickResult run() {
    if (!snap_.recording) return idle_path(false);
    if (s_.trusted && !snap_.trusted) fx_.push_back(ReportTrustLost{});
    auto idle = whole_idle_seconds(snap_.idle_seconds);
    if (idle && *idle > static_cast<std::uint64_t>(snap_.idle_threshold)) return idle_path(true);
    if (!snap_.front) return idle_path(true);
    const Foreground& front = *snap_.front;
    if (snap_.blocked.count(front.app_key)) return blocked_path(front);

    fx_.push_back(PublishApp{{front.app_key, front.app}});
    std::int64_t keys = snap_.input_counting ? counter_delta(snap_.keys, s_.keys_baseline) : 0;
    std::int64_t clicks = snap_.input_counting ? counter_delta(snap_.clicks, s_.clicks_baseline) : 0;
    auto url = usable_url(snap_, front, s_.open);
    auto& block = s_.open;

    bool site_changed = url && block && !(block->id == 0 && block->span() < kYoungBlock) &&
                        site_key(*url) != site_key(block->url);
    bool other_app = !block || block->app_key != front.app_key;
    bool changed = other_app || block->app != front.app || block->title != front.title;

    if (other_app || site_changed) {
      close();
      block = OpenBlock{front.app_key, front.app, front.title, url.value_or(""), 0, snap_.now, snap_.now,
                        snap_.now,     keys,      clicks};
    } else {
      block->ended_at = snap_.now;
      block->keys += keys;
      block->clicks += clicks;
      if (url) block->url = *url;
      if (changed) {
        block->app = front.app;
        block->title = front.title;
      }
      if (snap_.now - block->flushed_at >= kFlushEvery ||
          (block->id == 0 && snap_.now - block->started_at >= kYoungBlock)) {
        block->flushed_at = block->ended_at;
        fx_.push_back(FlushOpen{});
      }
    }
    if (changed) fx_.push_back(EmitBlock{block->block()});
    if (snap_.now - s_.purge_stamp >= kPurgeEvery) {
      fx_.push_back(Purge{snap_.now - kKeepActivity});
      s_.purge_stamp = snap_.now;
    }
    fx_.push_back(PublishCurrent{});
    s_.keys_baseline = snap_.keys;
    s_.clicks_baseline = snap_.clicks;
    s_.trusted = snap_.trusted;
    return done();
  }

 private:
  // A closed block is written when it has a row or lasted long enough; it keeps its last end.
  void close() {
    if (s_.open && (s_.open->id != 0 || s_.open->span() >= kYoungBlock)) fx_.push_back(WriteClosed{*s_.open});
    s_.open.reset();
  }

  TickResult stop_recording(AppPair pair) {
    fx_.push_back(PublishApp{std::move(pair)});
    close();
    fx_.push_back(PublishCurrent{});
    return done();
  }

  TickResult idle_path(bool trust_tested) {
    if (trust_tested) s_.trusted = snap_.trusted;
    return stop_recording({});
  }

  TickResult blocked_path(const Foreground& front) {
    s_.trusted = snap_.trusted;
    return stop_recording({front.app_key, front.app});
  }

  TickResult done() { return {std::move(s_), std::move(fx_)}; }

  SamplerState s_;
  const Snapshot& snap_;
  std::vector<Effect> fx_;
};

}  // namespace

TickResult sampler_tick(SamplerState state, const Snapshot& snapshot) { return Tick(std::move(state), snapshot).run(); }

std::int64_t idle_threshold_seconds(const std::optional<std::string>& idle_minutes) {
  std::int64_t minutes = db::settings::sampler_idle_minutes(idle_minutes);
  std::int64_t seconds;
  if (__builtin_mul_overflow(minutes, std::int64_t{60}, &seconds)) return std::numeric_limits<std::int64_t>::max();
  return seconds;
}

std::optional<std::uint64_t> whole_idle_seconds(double reading) {
  if (!std::isfinite(reading) || reading < 0) return std::nullopt;
  if (reading >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(reading);
}

}  // namespace tt::watch
