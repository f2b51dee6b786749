#pragma once
// One tick of the activity sampler as a pure function: the sampler's state and one snapshot of the
// settings, the store's records and the probes go in; the new state and the effects come out, in
// the order the sampler carries them out.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "src/watch/block.h"
#include "src/watch/probes.h"
#include "src/watch/tab.h"

namespace tt::watch {

struct SamplerState {
  std::optional<OpenBlock> open;
  bool trusted = false;
  std::uint32_t keys_baseline = 0;
  std::uint32_t clicks_baseline = 0;
  std::int64_t purge_stamp = 0;
};

struct Snapshot {
  std::int64_t now = 0;
  // Read under the store lock.
  bool recording = false;
  bool titles_wanted = false;
  bool input_counting = false;
  std::int64_t idle_threshold = 600;
  std::set<std::string> blocked;
  std::optional<Tab> tab;
  // Probes, read only while recording is on.
  bool trusted = false;
  double idle_seconds = 0;
  std::optional<Foreground> front;
  std::uint32_t keys = 0;
  std::uint32_t clicks = 0;
};

// Trust was lost while recording: "activity-permission-changed" and the "titles" bubble.
struct ReportTrustLost {};
// Mirror the front application's key and name into the store (publish_app).
struct PublishApp {
  AppPair pair;
};
// Write a block that is being closed.
struct WriteClosed {
  OpenBlock block;
};
// Write the open block of the new state (its row id comes back from the insert).
struct FlushOpen {};
struct EmitBlock {
  Block block;
};
struct Purge {
  std::int64_t cutoff;
};
// Mirror the new state's open block (or none) into `Current`.
struct PublishCurrent {};

using Effect = std::variant<ReportTrustLost, PublishApp, WriteClosed, FlushOpen, EmitBlock, Purge, PublishCurrent>;

struct TickResult {
  SamplerState state;
  std::vector<Effect> effects;
};

TickResult sampler_tick(SamplerState state, const Snapshot& snapshot);

// The threshold in seconds for the setting "idle_minutes" (missing, unparsable or below 1: 600).
std::int64_t idle_threshold_seconds(const std::optional<std::string>& idle_minutes);

// Whole seconds of an idle reading, or none when it is not a finite number >= 0.
std::optional<std::uint64_t> whole_idle_seconds(double reading);

}  // namespace tt::watch
