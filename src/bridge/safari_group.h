#pragma once
// What the Safari extension handler and the application's Safari store reader share: the
// application group's defaults suite, the two record keys and the two notification names.

#include <string_view>

namespace tt::bridge::safari {

inline constexpr std::string_view kSuite = "R8K2TQ7MZD.group.ai.morvik.tovarin.time";
inline constexpr std::string_view kActiveTabKey = "activeTab";
inline constexpr std::string_view kOpenTabsKey = "openTabs";
inline constexpr std::string_view kTabChanged = "ai.morvik.tovarin.time.tab-changed";
inline constexpr std::string_view kTabsChanged = "ai.morvik.tovarin.time.tabs-changed";
// Safari's app key in the tab records.
inline constexpr std::string_view kSafariAppKey = "com.apple.Safari";

}  // namespace tt::bridge::safari
