#include "safari/handler.h"

#include <syslog.h>

#include <chrono>
#include <cmath>

#include "platform/shared_defaults.h"
#include "safari/request.h"
#include "src/bridge/safari_group.h"

namespace tt::safari {
namespace {

namespace group = tt::bridge::safari;

// The message's string under `key`, else `fallback`.
std::string text_or(const Json& message, const char* key, const char* fallback) {
  auto it = message.find(key);
  return it != message.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}

std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

HandlerSystem default_system(std::function<void(std::string_view)> post_signal) {
  return HandlerSystem{
      [] { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); },
      [](const std::string& line) { ::syslog(LOG_ERR, "%s", line.c_str()); },
      std::move(post_signal),
  };
}

std::int64_t SafariWebExtensionHandler::now() const { return static_cast<std::int64_t>(std::trunc(system_.clock())); }

Json SafariWebExtensionHandler::begin_request(const Request& request) {
  if (request.message.is_object()) handle(request.message, request.tabs);
  return Json::array({{{"userInfo", {{kMessageKey, {{"ok", true}}}}}}});
}

void SafariWebExtensionHandler::handle(const Json& message, std::optional<std::string_view> tabs) {
  auto type = message.find("type");
  if (type == message.end() || !type->is_string()) return;
  const std::string& kind = type->get_ref<const std::string&>();
  if (kind != "tab" && kind != "tabs") return;

  auto defaults = platform::open_shared_defaults(group::kSuite);
  if (!defaults) {
    system_.log_error("Tovarin Time: App Group " + std::string(group::kSuite) + " is not available");
    return;
  }
  // "at" is read after the fields taken from the message. A failed write is as silent as the
  // platform's own defaults: the notification follows anyway.
  if (kind == "tabs") {
    const std::string browser = text_or(message, "browser", "safari");
    const std::int64_t at = now();
    // The items go into the record as the request wrote them, never parsed into memory.
    (void)defaults->set_text(group::kOpenTabsKey, R"({"at":)" + std::to_string(at) + R"(,"browser":)" + dump(browser) +
                                                       R"(,"tabs":)" + std::string(tabs.value_or("[]")) + "}");
  } else {
    Json record{{"url", text_or(message, "url", "")}, {"title", text_or(message, "title", "")},
                {"browser", text_or(message, "browser", "safari")}};
    record["at"] = now();
    (void)defaults->set(group::kActiveTabKey, record);
  }
  system_.post_signal(kind == "tabs" ? group::kTabsChanged : group::kTabChanged);
}

}  // namespace tt::safari
