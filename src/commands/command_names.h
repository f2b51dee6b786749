#pragma once
// The 80 named commands the web interface calls, and the exact match of a call's name.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// X(name) for each command, grouped as the web interface sees them.
#define TT_COMMANDS(X)                                                                              \
  /* windows, application and tray */                                                              \
  X(tray_text) X(toggle_window) X(show_timer_window) X(hide_window) X(open_settings) X(update_mode) \
  X(restart_app) X(open_get_started) X(open_welcome) X(set_dock_icon) X(open_update)               \
  X(update_installed) X(write_week_summary) X(window_detached)                                      \
  /* entry form and deep-link hand-over */                                                         \
  X(show_entry_form) X(hide_entry_form) X(entry_form_payload) X(take_entry_link) X(set_form_open)   \
  X(form_gutter)                                                                                    \
  /* settings and shortcuts */                                                                     \
  X(setting_get) X(setting_set) X(set_hotkey) X(set_show_hotkey)                                    \
  /* notification bubbles */                                                                       \
  X(notify) X(notifications) X(notify_resize) X(notify_dismiss) X(notify_action)                    \
  X(take_settings_goto)                                                                             \
  /* time entries and synchronisation bookkeeping */                                               \
  X(entry_save) X(entry_apply_server) X(entry_synced) X(entry_conflict) X(entries_conflicted)       \
  X(entries_outbox) X(entries_running) X(entry_running) X(entries_for_day) X(entry_last_ended)      \
  X(sync_cursor) X(set_sync_cursor)                                                                 \
  /* tracking rules and the picker cache */                                                        \
  X(tracker_rule_save) X(tracker_rules) X(tracker_rule_delete) X(cache_get) X(cache_put)            \
  /* activity records, block list and learned picks */                                             \
  X(activity_for_range) X(activity_app_list) X(activity_block_app) X(activity_clear_all)            \
  X(activity_learn_put) X(activity_learned)                                                         \
  /* screenshots */                                                                                \
  X(shots_for_range) X(shots_clear_all) X(shot_dir)                                                 \
  /* platform probes and permission requests */                                                    \
  X(idle_seconds) X(shot_permission) X(shot_support) X(shot_request_permission)                     \
  X(shot_open_permission_settings) X(activity_permission) X(activity_support) X(activity_setup)     \
  X(activity_run_setup) X(activity_request_permission) X(activity_open_permission_settings)         \
  X(activity_open_apps) X(activity_current)                                                         \
  /* browser bridge */                                                                             \
  X(bridge_browsers) X(bridge_connect) X(bridge_disconnect) X(bridge_open_install)                  \
  X(bridge_last_tab) X(bridge_open_tabs)                                                            \
  /* account sign-in */                                                                            \
  X(oauth_has_session) X(oauth_login) X(oauth_refresh) X(oauth_userinfo) X(oauth_sign_out)

namespace tt::commands {

enum class Command : std::size_t {
#define TT_COMMAND_ENUM(name) name,
  TT_COMMANDS(TT_COMMAND_ENUM)
#undef TT_COMMAND_ENUM
};

inline constexpr std::array<std::string_view, 80> kCommandNames = {
#define TT_COMMAND_NAME(name) #name,
    TT_COMMANDS(TT_COMMAND_NAME)
#undef TT_COMMAND_NAME
};

inline constexpr std::string_view command_name(Command command) {
  return kCommandNames[static_cast<std::size_t>(command)];
}

// The command whose name is exactly `name` (whole, byte for byte, case-sensitive); allocates nothing.
std::optional<Command> match_command(std::string_view name);

// The sign-in commands, which answer from a task of their own.
bool is_async(Command command);

}  // namespace tt::commands
