#include "src/commands/window_commands.h"

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "core/worker.h"
#include "src/db/settings.h"
#include "src/shell/session_windows.h"
#include "src/notify/notify.h"
#include "src/shell/state.h"
#include "src/tray_badge/tray_badge.h"

#ifndef TOVARIN_PACKAGE_KIND
#define TOVARIN_PACKAGE_KIND ""
#endif

namespace tt::commands {

using namespace tt::shell;
namespace {

const AuxWindow kUpdate{"update", "Update Tovarin Time", {440, 300}, std::nullopt, false, "update"};

constexpr std::chrono::milliseconds kDockRepresentDelay{120};

// A path in double quotes, with quotes, backslashes and control characters escaped.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u{%x}", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Writes `content` as the whole file, creating it or replacing what it held.
Status write_whole_file(const std::filesystem::path& path, const std::string& content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(std::strerror(errno));
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int saved = errno;
      ::close(fd);
      return fail(std::strerror(saved));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return fail(std::strerror(errno));
  return {};
}

}  // namespace

Status tray_text(fw::App& app, const std::optional<std::string>& text, const std::optional<bool>& running) {
  auto tray = app.tray("main");
  if (!tray) return {};
  return tray_badge::set(app, *tray, text.value_or(""), running.value_or(false));
}

void hide_window(fw::App& app) {
  if (auto main = app.window("main")) (void)main->hide();
  notify::reanchor_notify(app);
}

bool window_detached(fw::App& app) {
  auto detach = app.state<DetachState>();
  return detach && detach->value.load();
}

std::string update_mode(std::string_view package_kind) {
  return package_kind == "deb" || package_kind == "rpm" ? "prompted" : "unattended";
}

std::string update_mode() { return update_mode(TOVARIN_PACKAGE_KIND); }

void open_update(fw::App& app) {
  auto installed = app.state<UpdateInstalled>();
  if (installed && installed->value.load()) return;
  open_or_bring_back(app, kUpdate);
}

void update_installed(fw::App& app) {
  if (auto installed = app.state<UpdateInstalled>()) installed->value.store(true);
}

Status set_dock_icon(fw::App& app, db::Db& db, bool visible) {
  if (auto policy = app.set_activation_policy(visible ? fw::ActivationPolicy::Regular : fw::ActivationPolicy::Accessory);
      !policy)
    return policy;
  // Without the waiting worker the settings window stays where the policy change left it.
  (void)spawn_detached([&app] {
    std::this_thread::sleep_for(kDockRepresentDelay);
    app.post([&app] {
      if (auto settings = app.window("settings")) {
        (void)settings->show();
        (void)settings->set_focus();
      }
    });
  });
  return db.with([&](db::Connection& connection) {
    return db::meta_set(connection, db::settings::kDockIcon, visible ? "1" : "0");
  });
}

Status write_week_summary(fw::App& app, const std::string& html) {
  auto folder = app.app_data_dir();
  if (!folder) return fail("No application-data directory: " + folder.error());
  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  if (error) return fail("Could not create " + quoted(folder->string()) + ": " + error.message());
  const auto file = *folder / "week-summary.html";
  if (auto written = write_whole_file(file, html); !written) return fail("Could not write the summary: " + written.error());
  if (auto opened = app.opener().open_path(file); !opened) return fail("Could not open the summary: " + opened.error());
  return {};
}

}  // namespace tt::commands
