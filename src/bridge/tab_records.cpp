#include "src/bridge/tab_records.h"

#include <limits>

#include "core/clock.h"

namespace tt::bridge {
namespace {

std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Parses a stored text; nothing when it is not one JSON value.
std::optional<Json> parse_stored(const std::optional<std::string>& stored) {
  if (!stored) return std::nullopt;
  Json value = Json::parse(*stored, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

// now - at, held at the bounds of the signed 64-bit range.
std::int64_t saturating_age(std::int64_t now, std::int64_t at) {
  std::int64_t age;
  if (__builtin_sub_overflow(now, at, &age))
    return at < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return age;
}

}  // namespace

std::string tab_record(std::string_view url, std::string_view title, std::string_view app_key, std::int64_t at) {
  return dump(Json{{"app_key", app_key}, {"at", at}, {"title", title}, {"url", url}});
}

std::string tabs_record(const Json& tabs, std::string_view app_key, std::int64_t at) {
  return dump(Json{{"app_key", app_key}, {"at", at}, {"tabs", tabs}});
}

Status write_tab(db::Connection& connection, std::string_view url, std::string_view title, std::string_view app_key) {
  return db::meta_set(connection, kTabKey, tab_record(url, title, app_key, unix_now()));
}

Status write_tabs(db::Connection& connection, const Json& tabs, std::string_view app_key) {
  return db::meta_set(connection, kTabsKey, tabs_record(tabs, app_key, unix_now()));
}

Json last_tab_answer(const std::optional<std::string>& stored) { return parse_stored(stored).value_or(Json(nullptr)); }

Json open_tabs_answer(const std::optional<std::string>& stored, std::int64_t now) {
  auto record = parse_stored(stored);
  if (!record) return Json::array();
  std::int64_t age = now;
  if (record->is_object()) {
    auto at = record->find("at");
    if (at != record->end() && at->is_number_integer() &&
        (at->is_number_unsigned() ? at->get<std::uint64_t>() <= std::numeric_limits<std::int64_t>::max() : true))
      age = saturating_age(now, at->get<std::int64_t>());
  }
  if (age > kOpenTabsMaxAge || age < -kOpenTabsMaxAhead) return Json::array();
  auto tabs = record->find("tabs");
  if (tabs == record->end() || !tabs->is_array()) return Json::array();
  return *tabs;
}

Result<Json> bridge_last_tab(db::Db& db) {
  return db.with([](db::Connection& connection) -> Result<Json> {
    auto stored = db::meta_get(connection, kTabKey);
    if (!stored) return stored.failure();
    return last_tab_answer(*stored);
  });
}

Result<Json> bridge_open_tabs(db::Db& db) {
  return db.with([](db::Connection& connection) -> Result<Json> {
    auto stored = db::meta_get(connection, kTabsKey);
    if (!stored) return stored.failure();
    return open_tabs_answer(*stored, unix_now());
  });
}

}  // namespace tt::bridge
