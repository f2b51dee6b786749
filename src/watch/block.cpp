#include "src/watch/block.h"

#include "src/db/activity.h"
#include "src/db/settings.h"

namespace tt::watch {

nlohmann::ordered_json block_json(const Block& block) {
  return {{"appKey", block.app_key},
          {"app", block.app},
          {"title", block.title},
          {"url", block.url},
          {"startedAt", block.started_at}};
}

void flush(db::Connection& connection, OpenBlock& block) {
  db::ActivityRow row{block.id,   block.app_key, block.app,        block.title,    block.url,
                      block.keys, block.clicks,  block.started_at, block.ended_at};
  if (block.id != 0) {
    (void)db::activity_extend(connection, row);
  } else if (auto id = db::activity_open(connection, row)) {
    block.id = *id;
  }
  block.flushed_at = block.ended_at;
}

void publish(Current& current, const std::optional<OpenBlock>& block) {
  std::optional<Block> copy;
  if (block) copy = block->block();
  std::lock_guard lock(current.mutex);
  current.block = std::move(copy);
}

void publish_app(db::Db& db, AppPair& last, const AppPair& pair) {
  if (pair == last) return;
  bool written = db.with([&](db::Connection& connection) -> Status {
                     if (auto s = db::meta_set(connection, db::settings::kActivityCurrentApp, pair.app_key); !s)
                       return s;
                     return db::meta_set(connection, db::settings::kActivityCurrentAppName, pair.app);
                   }).ok();
  if (written) last = pair;
}

std::optional<nlohmann::json> activity_current(fw::App& app) {
  auto current = app.state<Current>();
  if (!current) return std::nullopt;
  std::optional<Block> copy;
  {
    std::lock_guard lock(current->mutex);
    copy = current->block;
  }
  if (!copy) return std::nullopt;
  return nlohmann::json(block_json(*copy));
}

}  // namespace tt::watch
