#pragma once
// The crash-report service's envelope: one header line, then items of a header line and a payload
// line each ("event", "session"). Pure.

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace tt::crash {

using Json = nlohmann::json;

struct Item {
  std::string type;  // "event" or "session"
  Json payload;
};

std::string envelope_text(const Json& header, const std::vector<Item>& items);
// 32 lower-case hexadecimal digits from a random UUID (version 4).
std::string random_id();
// UTC "YYYY-MM-DDTHH:MM:SS.mmmZ" of a time in milliseconds since the epoch.
std::string utc_text(long long epoch_ms);
long long now_ms();

}  // namespace tt::crash
