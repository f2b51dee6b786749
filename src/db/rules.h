#pragma once
// The autotracker's tracking rules and the picker cache (the local copy of the service's
// projects, activities, tasks and tickets), both owned by the web interface.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/db/store.h"

namespace tt::db {

struct TrackerRule {
  std::string id;
  std::string term;
  std::string match_mode = "phrase";
  std::string project_id;
  std::optional<std::string> activity_id;
  std::optional<std::string> task_id;
  std::optional<std::string> ticket_id;
  std::string description;
  std::int64_t when_running = 0;
  std::int64_t auto_start = 1;
  std::int64_t enabled = 1;
  std::int64_t position = 0;

  bool operator==(const TrackerRule&) const = default;
};

// One item of one picker kind; the kind is the commands' argument.
struct CacheRow {
  std::string id;
  std::string label;
  std::string sub;

  bool operator==(const CacheRow&) const = default;
};

nlohmann::ordered_json to_json(const TrackerRule& rule);
nlohmann::ordered_json to_json(const std::vector<TrackerRule>& rules);
nlohmann::ordered_json to_json(const CacheRow& row);
nlohmann::ordered_json to_json(const std::vector<CacheRow>& rows);
// "id", "term" and "project_id" required; an array of 4 to 12 values in field order.
Result<TrackerRule> tracker_rule_from_json(const nlohmann::json& input);
// "id" and "label" required; an array of two or three values.
Result<CacheRow> cache_row_from_json(const nlohmann::json& input);
// A JSON array of rows; the first row that cannot be read refuses the whole list.
Result<std::vector<CacheRow>> cache_rows_from_json(const nlohmann::json& input);

// Every rule, by position, then id.
Result<std::vector<TrackerRule>> tracker_rules(Db& db);
// Inserts the rule or replaces every column of an existing id.
Status tracker_rule_save(Db& db, const TrackerRule& rule);
Status tracker_rule_delete(Db& db, std::string_view id);
// The rows of one kind, by label (byte order).
Result<std::vector<CacheRow>> cache_get(Db& db, std::string_view kind);
// Replaces every row of the kind in one transaction; on failure the kind keeps its rows.
Status cache_put(Db& db, std::string_view kind, const std::vector<CacheRow>& rows);

}  // namespace tt::db
