#pragma once
// Settings are rows "setting:" + name of `meta`; defaults are applied by readers, never stored.
// Native readers fetch the full key with meta_get and read the value with these rules.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tt::db::settings {

inline constexpr std::string_view kPrefix = "setting:";

// Keys that native code reads or writes.
inline constexpr const char* kHotkey = "setting:hotkey";
inline constexpr const char* kShowHotkey = "setting:show_hotkey";
// Each shortcut's last registration error; empty while the shortcut is in force.
inline constexpr const char* kHotkeyError = "setting:hotkey_error";
inline constexpr const char* kShowHotkeyError = "setting:show_hotkey_error";
inline constexpr const char* kOnboardingDone = "setting:onboarding_done";
inline constexpr const char* kDockIcon = "setting:dock_icon";
inline constexpr const char* kWindowW = "setting:window_w";
inline constexpr const char* kWindowH = "setting:window_h";
inline constexpr const char* kStopOnQuit = "setting:stop_on_quit";
inline constexpr const char* kStopOnSleep = "setting:stop_on_sleep";
inline constexpr const char* kActivityEnabled = "setting:activity_enabled";
inline constexpr const char* kActivityDetail = "setting:activity_detail";
inline constexpr const char* kActivityInput = "setting:activity_input";
inline constexpr const char* kIdleMinutes = "setting:idle_minutes";
inline constexpr const char* kActivityShots = "setting:activity_shots";
inline constexpr const char* kActivityShotMinutes = "setting:activity_shot_minutes";
inline constexpr const char* kTrackerEnabled = "setting:tracker_enabled";

// Other shared keys of `meta` (no prefix).
inline constexpr const char* kCursor = "cursor";
inline constexpr const char* kActivityCurrentApp = "activity_current_app";
inline constexpr const char* kActivityCurrentAppName = "activity_current_app_name";
inline constexpr const char* kBrowserTab = "browser_tab";
inline constexpr const char* kBrowserTabs = "browser_tabs";
// Unix seconds of the last "delete all screenshots": a capture begun before it keeps no file.
inline constexpr const char* kShotsClearedAt = "shots_cleared_at";

inline constexpr const char* kDefaultHotkey = "Ctrl+Alt+T";
inline constexpr const char* kDefaultShowHotkey = "CmdOrCtrl+Shift+E";
inline constexpr std::int64_t kDefaultMinutes = 10;

using Value = std::optional<std::string>;

// "setting:" + name, the key of a setting given by its bare name.
std::string key(std::string_view name);

// A switch is on only for the exact text "1".
bool is_on(const Value& value);
// `suggest_notify` is on unless it is exactly "0".
bool suggest_notify_on(const Value& value);

// The stored accelerator, or the default when the key has no row.
std::string hotkey(const Value& value);
std::string show_hotkey(const Value& value);

// Window titles are recorded only for the exact text "titles".
bool records_titles(const Value& activity_detail);

// A signed 64-bit decimal integer: optional "+" or "-", then digits only; nothing else.
std::optional<std::int64_t> parse_integer(std::string_view text);

// The saved popover size, only when both values read as integers above 0.
struct WindowSize {
  std::int64_t width;
  std::int64_t height;
};
std::optional<WindowSize> window_size(const Value& width, const Value& height);

// `idle_minutes` for the activity sampler: missing, not an integer or below 1 gives 10.
std::int64_t sampler_idle_minutes(const Value& value);
// `idle_minutes` and `activity_shot_minutes` for the screenshot thread: missing or not an
// integer gives 10, below 1 counts as 1.
std::int64_t shot_minutes(const Value& value);

}  // namespace tt::db::settings
