#include "src/bridge/safari_reader.h"

#include "platform/shared_defaults.h"
#include "src/bridge/safari_group.h"
#include "src/bridge/tab_records.h"
#include "src/db/store.h"

namespace tt::bridge::safari {
namespace {

std::string text_of(const Json& dictionary, const char* key) {
  auto it = dictionary.find(key);
  return it != dictionary.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Runs `write` on the store under its lock; a missing or unavailable store writes nothing.
template <typename Write>
void store_record(fw::App& app, Write&& write) {
  auto db = app.state<db::Db>();
  if (!db) return;
  (void)db->with([&](db::Connection& connection) { return write(connection); });
}

}  // namespace

void watch(fw::App& app, const platform::Backends& backends) {
  fw::App* handle = &app;
  backends.observe_shared_signal(kTabChanged, [handle] { on_change(handle); });
  backends.observe_shared_signal(kTabsChanged, [handle] { on_tabs_change(handle); });
}

std::optional<std::pair<std::string, std::string>> read_tab() {
  auto defaults = platform::open_shared_defaults(kSuite);
  if (!defaults) return std::nullopt;
  auto record = defaults->dictionary(kActiveTabKey);
  if (!record) return std::nullopt;
  return std::pair(text_of(*record, "url"), text_of(*record, "title"));
}

std::optional<Json> read_tabs() {
  auto defaults = platform::open_shared_defaults(kSuite);
  if (!defaults) return std::nullopt;
  auto record = defaults->dictionary(kOpenTabsKey);
  if (!record) return std::nullopt;
  auto tabs = record->find("tabs");
  if (tabs == record->end() || !tabs->is_array()) return std::nullopt;
  Json kept = Json::array();
  for (const auto& item : *tabs) {
    if (!item.is_object()) continue;
    std::string origin = text_of(item, "origin");
    if (origin.empty()) continue;
    kept.push_back({{"origin", std::move(origin)}, {"title", text_of(item, "title")}});
  }
  return kept;
}

void on_change(fw::App* app) {
  if (app == nullptr) return;
  auto tab = read_tab();
  if (!tab) return;
  store_record(*app, [&](db::Connection& c) { return write_tab(c, tab->first, tab->second, kSafariAppKey); });
}

void on_tabs_change(fw::App* app) {
  if (app == nullptr) return;
  auto tabs = read_tabs();
  if (!tabs) return;
  store_record(*app, [&](db::Connection& c) { return write_tabs(c, *tabs, kSafariAppKey); });
}

}  // namespace tt::bridge::safari
