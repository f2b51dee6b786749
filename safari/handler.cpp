#include "safari/handler.h"

#include <syslog.h>

#include <chrono>
#include <cmath>

#include "platform/shared_defaults.h"
#include "src/bridge/safari_group.h"

namespace tt::safari {
namespace {

namespace group = tt::bridge::safari;

// The message's string under `key`, else `fallback`.
std::string text_or(const Json& message, const char* key, const char* fallback) {
  auto it = message.find(key);
  return it != message.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}

// The message's "tabs" when it is an array of objects only, else an empty array.
Json tab_items(const Json& message) {
  auto it = message.find("tabs");
  if (it == message.end() || !it->is_array()) return Json::array();
  for (const auto& item : *it)
    if (!item.is_object()) return Json::array();
  return *it;
}

}  // namespace

HandlerSystem default_system(std::function<void(std::string_view)> post_signal) {
  return HandlerSystem{
      [] { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); },
      [](const std::string& line) { ::syslog(LOG_ERR, "%s", line.c_str()); },
      std::move(post_signal),
  };
}

Json SafariWebExtensionHandler::begin_request(const Json& context) {
  const Json* message = nullptr;
  if (context.is_object()) {
    auto items = context.find("inputItems");
    if (items != context.end() && items->is_array() && !items->empty() && items->front().is_object()) {
      auto info = items->front().find("userInfo");
      if (info != items->front().end() && info->is_object()) {
        auto entry = info->find(kMessageKey);
        if (entry != info->end() && entry->is_object()) message = &*entry;
      }
    }
  }
  if (message != nullptr) handle(*message);
  return Json::array({{{"userInfo", {{kMessageKey, {{"ok", true}}}}}}});
}

void SafariWebExtensionHandler::handle(const Json& message) {
  auto type = message.find("type");
  if (type == message.end() || !type->is_string()) return;
  const std::string& kind = type->get_ref<const std::string&>();
  if (kind != "tab" && kind != "tabs") return;

  auto defaults = platform::open_shared_defaults(group::kSuite);
  if (!defaults) {
    system_.log_error("Tovarin Time: App Group " + std::string(group::kSuite) + " is not available");
    return;
  }
  Json record;
  if (kind == "tabs") {
    record["tabs"] = tab_items(message);
  } else {
    record["url"] = text_or(message, "url", "");
    record["title"] = text_or(message, "title", "");
  }
  record["browser"] = text_or(message, "browser", "safari");
  record["at"] = static_cast<std::int64_t>(std::trunc(system_.clock()));
  // A failed write is as silent as the platform's own defaults: the notification follows anyway.
  (void)defaults->set(kind == "tabs" ? group::kOpenTabsKey : group::kActiveTabKey, record);
  system_.post_signal(kind == "tabs" ? group::kTabsChanged : group::kTabChanged);
}

}  // namespace tt::safari
