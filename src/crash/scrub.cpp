#include "src/crash/scrub.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace tt::crash {

namespace {

constexpr const char* kFiltered = "[Filtered]";

bool secret_key(std::string key) {
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* word : {"token", "code", "verifier", "title", "password", "secret", "authorization", "cookie",
                           "screenshot", "shot_path"})
    if (key.find(word) != std::string::npos) return true;
  return false;
}

}  // namespace

std::string scrub_text(const std::string& text) {
  static const std::regex query(
      R"re(((?:access_token|refresh_token|id_token|token|code|code_verifier|verifier|state)=)[^&\s#"']+)re",
      std::regex::icase);
  static const std::regex bearer(R"re((Bearer\s+)[A-Za-z0-9._~+/=\-]+)re", std::regex::icase);
  static const std::regex field(
      R"re(("(?:access_token|refresh_token|id_token|token|code|code_verifier|verifier|title|window_title)"\s*:\s*")(?:[^"\\]|\\.)*")re",
      std::regex::icase);
  static const std::regex shots(R"re([^\s"'()]*/shots/[^\s"'()]*)re");
  std::string out = std::regex_replace(text, query, std::string("$1") + kFiltered);
  out = std::regex_replace(out, bearer, std::string("$1") + kFiltered);
  out = std::regex_replace(out, field, std::string("$1") + kFiltered + "\"");
  return std::regex_replace(out, shots, "[screenshot]");
}

nlohmann::json scrub(const nlohmann::json& value) {
  if (value.is_string()) return scrub_text(value.get<std::string>());
  if (value.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& item : value) out.push_back(scrub(item));
    return out;
  }
  if (value.is_object()) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, item] : value.items()) out[key] = secret_key(key) ? nlohmann::json(kFiltered) : scrub(item);
    return out;
  }
  return value;
}

}  // namespace tt::crash
