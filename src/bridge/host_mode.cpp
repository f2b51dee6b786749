#include "src/bridge/host_mode.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>

#include "framework/paths.h"
#include "src/bridge/browsers.h"
#include "src/bridge/tab_records.h"

namespace tt::bridge {
namespace {

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// An argument of the application's own URL scheme (the scheme's case does not count).
bool is_own_link(std::string_view arg) {
  constexpr std::string_view kScheme = "tovarin-time:";
  if (arg.size() < kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(arg[i])) != kScheme[i]) return false;
  return true;
}

enum class ReadEnd { Full, Ended };

// Reads exactly `size` bytes, continuing after short and interrupted reads.
ReadEnd read_exact(int fd, char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, buffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return ReadEnd::Ended;
    done += static_cast<std::size_t>(n);
  }
  return ReadEnd::Full;
}

// Writes all of `data`; errors (a closed pipe among them) are dropped.
void write_all(int fd, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

std::string text_member(const Json& message, const char* key) {
  auto it = message.find(key);
  return it != message.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The store connection, opened on first need and kept once open.
class LazyStore {
 public:
  db::Connection* get() {
    if (!connection_) connection_ = open_host_db();
    return connection_ ? &*connection_ : nullptr;
  }

 private:
  std::optional<db::Connection> connection_;
};

// Acts on one message; an answer, or nothing for frames that get none.
std::optional<Json> handle_message(const Json& message, LazyStore& store) {
  if (!message.is_object()) return std::nullopt;
  auto type = message.find("type");
  if (type == message.end() || !type->is_string()) return std::nullopt;
  const std::string& kind = type->get_ref<const std::string&>();
  if (kind == "ping") return Json{{"app", "tovarin-time"}, {"ok", true}};
  if (kind != "tab" && kind != "tabs") return std::nullopt;

  db::Connection* connection = store.get();
  if (connection == nullptr) return Json{{"ok", false}};
  const std::string app_key = report_app_key(parent_app_key(), message);
  Status written;
  if (kind == "tab") {
    written = write_tab(*connection, text_member(message, "url"), text_member(message, "title"), app_key);
  } else {
    auto tabs = message.find("tabs");
    written = write_tabs(*connection, tabs != message.end() && tabs->is_array() ? *tabs : Json::array(), app_key);
  }
  return Json{{"ok", written.ok()}};
}

}  // namespace

bool is_host_invocation(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (is_own_link(arg)) continue;  // a link's text never selects host mode, whatever it ends in
    if (arg == "--nm-host" || starts_with(arg, "chrome-extension://") || starts_with(arg, "moz-extension://") ||
        starts_with(arg, "--parent-window=") || ends_with(arg, kManifestFileName))
      return true;
  }
  return false;
}

int run_host(const std::vector<std::string>&) {
  std::signal(SIGPIPE, SIG_IGN);
  return host_loop(STDIN_FILENO, STDOUT_FILENO);
}

int host_loop(int in, int out) {
  LazyStore store;
  for (;;) {
    std::uint32_t length = 0;
    if (read_exact(in, reinterpret_cast<char*>(&length), sizeof length) == ReadEnd::Ended) return 0;
    if (length == 0 || length > kMaxFrame) return 1;
    std::string body(length, '\0');
    if (read_exact(in, body.data(), body.size()) == ReadEnd::Ended) return 0;
    auto message = parse_strict(body);
    if (!message) continue;
    if (auto answer = handle_message(*message, store)) reply(out, *answer);
  }
}

void reply(int out, const Json& value) {
  const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  const auto length = static_cast<std::uint32_t>(text.size());
  write_all(out, reinterpret_cast<const char*>(&length), sizeof length);
  write_all(out, text.data(), text.size());
}

std::optional<db::Connection> open_host_db() {
  auto folder = fw::app_data_dir_from_home();
  if (!folder || !fw::make_private_folder(*folder)) return std::nullopt;
  auto connection = db::open(*folder / db::kStoreFileName, db::Durability::ShortLived);
  if (!connection) return std::nullopt;
  sqlite3_busy_timeout(connection->handle(), 5000);
  return std::move(*connection);
}

std::optional<std::string> parent_app_key() {
  const std::string link = "/proc/" + std::to_string(::getppid()) + "/exe";
  char target[4096];
  ssize_t n = ::readlink(link.c_str(), target, sizeof target);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) return std::nullopt;
  std::string_view image(target, static_cast<std::size_t>(n));
  // A browser updated while running shows its replaced binary this way.
  constexpr std::string_view kDeleted = " (deleted)";
  if (ends_with(image, kDeleted)) image.remove_suffix(kDeleted.size());
  return bundle_id_for_image(image);
}

std::string report_app_key(const std::optional<std::string>& parent, const Json& message) {
  if (parent) return *parent;
  if (const Browser* row = find(text_member(message, "browser"))) return std::string(row->mac_bundle_id);
  return "";
}

}  // namespace tt::bridge
