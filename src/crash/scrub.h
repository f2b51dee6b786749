#pragma once
// Takes out of a report what must never leave the machine: tokens, authorization codes and
// verifiers, window titles and screenshot paths. Pure.

#include <nlohmann/json.hpp>

#include <string>

namespace tt::crash {

// Replaces secrets inside one text (query parameters, bearer tokens, JSON fields, screenshot paths).
std::string scrub_text(const std::string& text);
// Scrubs every text of a JSON value and drops the values of keys that name a secret or a title.
nlohmann::json scrub(const nlohmann::json& value);

}  // namespace tt::crash
