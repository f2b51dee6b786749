#pragma once
// What the UI process and the page channel module it loads into the web process share: the
// application's page origin, the names of their messages and where the module lives.

#include <string_view>

namespace tt::fw::gtk {

inline constexpr const char* kAppScheme = "tovarin-app";
inline constexpr const char* kAppOrigin = "tovarin-app://localhost";

// Whether `uri` names a document of the application's own origin.
inline bool is_app_uri(const char* uri) {
  if (!uri) return false;
  const std::string_view text(uri), origin(kAppOrigin);
  return text.size() > origin.size() && text.substr(0, origin.size()) == origin && text[origin.size()] == '/';
}

// A page's call: a GVariant text (the call's JSON), answered with kAnswerMessage and a text.
inline constexpr const char* kInvokeMessage = "tt.invoke";
inline constexpr const char* kAnswerMessage = "tt.answer";
// An event for the page: a GVariant (event name, payload's JSON text).
inline constexpr const char* kEventMessage = "tt.event";

// The folder, beside the executable, whose only module is the page channel.
inline constexpr const char* kPageChannelFolder = "web-extensions";
inline constexpr const char* kPageChannelModule = "tovarin-time-page-channel.so";

}  // namespace tt::fw::gtk
