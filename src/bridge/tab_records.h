#pragma once
// The two tab records of the store's key/value table: "browser_tab" (the page in front) and
// "browser_tabs" (the open tabs), written by the native-messaging host and the Safari store reader.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/strict_json.h"
#include "src/db/store.h"
#include "core/result.h"

namespace tt::bridge {

inline constexpr std::string_view kTabKey = "browser_tab";
inline constexpr std::string_view kTabsKey = "browser_tabs";
// Open tabs older than this many seconds count as none.
inline constexpr std::int64_t kOpenTabsMaxAge = 1800;
// Open tabs stamped further ahead of the reader's clock than this are stale too.
inline constexpr std::int64_t kOpenTabsMaxAhead = 60;

// The record texts: compact JSON with sorted keys.
std::string tab_record(std::string_view url, std::string_view title, std::string_view app_key, std::int64_t at);
// `tabs` must be an array; its items are copied as they are.
std::string tabs_record(const Json& tabs, std::string_view app_key, std::int64_t at);

// Store the record stamped with the current clock under the caller's lock; the store's error text
// on failure, the previous record then remaining.
Status write_tab(db::Connection& connection, std::string_view url, std::string_view title, std::string_view app_key);
Status write_tabs(db::Connection& connection, const Json& tabs, std::string_view app_key);

// The stored "browser_tab" text parsed, whatever its age; null when missing or not JSON.
Json last_tab_answer(const std::optional<std::string>& stored);
// The "tabs" of a stored "browser_tabs" text while now - "at" <= 1800; else an empty array.
Json open_tabs_answer(const std::optional<std::string>& stored, std::int64_t now);

// Command bodies.
Result<Json> bridge_last_tab(db::Db& db);
Result<Json> bridge_open_tabs(db::Db& db);

}  // namespace tt::bridge
