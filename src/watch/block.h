#pragma once
// Activity blocks: the sampler's open block, its store row, and the outward `Block` record that
// the event "activity-block" carries and `activity_current` answers.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "framework/app.h"
#include "src/db/store.h"

namespace tt::watch {

struct Block {
  std::string app_key;
  std::string app;
  std::string title;
  std::string url;
  std::int64_t started_at = 0;
};

// The record as JSON in its own order {appKey, app, title, url, startedAt}, texts never null.
nlohmann::ordered_json block_json(const Block& block);

struct OpenBlock {
  std::string app_key;
  std::string app;
  std::string title;
  std::string url;
  std::int64_t id = 0;  // row id; 0 until the first insert succeeds
  std::int64_t started_at = 0;
  std::int64_t ended_at = 0;
  std::int64_t flushed_at = 0;
  std::int64_t keys = 0;
  std::int64_t clicks = 0;

  std::int64_t span() const { return ended_at - started_at; }
  Block block() const { return {app_key, app, title, url, started_at}; }
};

// Managed state: the block the sampler has open, as a copy; none while it records nothing.
struct Current {
  std::mutex mutex;
  std::optional<Block> block;
};

// Writes the block under the caller's store lock: an insert until one succeeds (the row id is kept),
// then updates. flushed_at becomes ended_at whatever the outcome; errors are dropped.
void flush(db::Connection& connection, OpenBlock& block);

// Replaces the current block with a copy of `block`, or empties it.
void publish(Current& current, const std::optional<OpenBlock>& block);

// The app key and name last written to "activity_current_app" / "activity_current_app_name".
struct AppPair {
  std::string app_key;
  std::string app;
  bool operator==(const AppPair&) const = default;
};

// Writes the pair to the two keys when it differs from `last`, taking the store lock itself;
// `last` changes only when both writes succeed.
void publish_app(db::Db& db, AppPair& last, const AppPair& pair);

// The current block as the command `activity_current` answers it (keys sorted), or none.
std::optional<nlohmann::json> activity_current(fw::App& app);

}  // namespace tt::watch
