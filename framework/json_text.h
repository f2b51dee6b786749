#pragma once
// A JSON value as the text a page receives: written once, by whoever made the value, and carried to
// the page unchanged. nlohmann::json writes its keys sorted; nlohmann::ordered_json in the order they
// were added, for records whose key order is part of their form.

#include <nlohmann/json.hpp>

#include <string>
#include <type_traits>
#include <utility>

namespace tt::fw {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

class JsonText {
 public:
  JsonText() = default;  // null
  JsonText(const Json& value) : text_(value.dump(-1, ' ', false, Json::error_handler_t::replace)) {}
  JsonText(const OrderedJson& value) : text_(value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace)) {}
  // Any other value nlohmann::json takes (null, numbers, texts, ...).
  template <typename T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, Json> && !std::is_same_v<std::remove_cvref_t<T>, OrderedJson> &&
             !std::is_same_v<std::remove_cvref_t<T>, JsonText> && std::is_constructible_v<Json, T>)
  JsonText(T&& value) : JsonText(Json(std::forward<T>(value))) {}

  const std::string& text() const { return text_; }
  // The value read back (keys sorted), for native listeners and tests.
  Json value() const { return Json::parse(text_, nullptr, false); }

 private:
  std::string text_ = "null";
};

}  // namespace tt::fw
