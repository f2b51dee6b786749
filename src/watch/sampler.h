#pragma once
// The activity sampler: every five seconds it turns the front application, its title, the front
// browser tab and the input counts into activity blocks (see sampler_tick.h for the rules).

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

#include "framework/app.h"
#include "platform/backends.h"
#include "src/watch/sampler_tick.h"

namespace tt::watch {

// Managed state the shell registers to show the sampler's bubbles (its notification queue);
// while none is registered the sampler's bubble is dropped.
struct BubblePoster {
  std::function<void(const nlohmann::ordered_json& bubble)> post;
};

// The bubble posted when window titles can no longer be read.
nlohmann::ordered_json titles_bubble();

struct SamplerProbes {
  std::unique_ptr<platform::ForegroundProbe> foreground;
  std::unique_ptr<platform::IdleProbe> idle;
  std::unique_ptr<platform::InputCounter> input;
  std::function<bool()> trusted;
};
// The sampler thread's own probes.
SamplerProbes probes_from(const platform::Backends& backends);

class Sampler {
 public:
  // Takes the trust and the input baselines, and empties the current-app keys.
  Sampler(fw::App& app, SamplerProbes probes);
  // One tick at `now` (whole Unix seconds): snapshot, rules, effects.
  void tick(std::int64_t now);
  const SamplerState& state() const { return state_; }

 private:
  Snapshot snapshot(db::Db& db, std::int64_t now, bool& readable);
  void apply(db::Db& db, Current& current, std::vector<Effect>& effects);

  fw::App& app_;
  SamplerProbes probes_;
  SamplerState state_;
  AppPair last_pair_;
};

// Registers `Current` and starts the sampler thread (never joined); a thread that cannot start
// ends the process.
void spawn(fw::App& app, const platform::Backends& backends);
// The sampler loop: a tick every 5 s plus the tick's own work. Never returns.
[[noreturn]] void run(fw::App& app, SamplerProbes probes);

}  // namespace tt::watch
