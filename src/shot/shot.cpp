#include "src/shot/shot.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "core/clock.h"
#include "core/os_error.h"
#include "core/worker.h"
#include "src/db/activity.h"
#include "src/db/settings.h"
#include "src/db/shots.h"
#include "src/shot/image.h"
#include "src/watch/sampler_tick.h"

namespace tt::shot {
namespace {

namespace keys = db::settings;

constexpr std::int64_t kPurgeEvery = 86'400;
constexpr std::int64_t kKeepShots = 604'800;
constexpr int kJpegQuality = 50;

std::optional<std::string> read(db::Connection& connection, const char* key) {
  auto value = db::meta_get(connection, key);
  return value ? *value : std::nullopt;
}

std::int64_t minutes_to_seconds(const std::optional<std::string>& value) {
  std::int64_t seconds;
  if (__builtin_mul_overflow(keys::shot_minutes(value), std::int64_t{60}, &seconds)) return INT64_MAX;
  return seconds;
}

std::string file_name(std::int64_t now) {
  static thread_local std::mt19937 bits{std::random_device{}()};
  char name[48];
  std::snprintf(name, sizeof name, "%lld-%06x.jpg", static_cast<long long>(now),
                static_cast<unsigned>(bits() & 0xFFFFFF));
  return name;
}

// Writes the whole file, readable by the user only.
Status write_private_file(const std::filesystem::path& path, const std::string& data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail(os_error_text(errno));
  ::fchmod(fd, 0600);
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      ::close(fd);
      return fail(os_error_text(error));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return fail(os_error_text(errno));
  return {};
}

// The names of the folder's ".jpg" files (exactly that extension); entries that cannot be read
// end the listing, a folder that cannot be opened lists nothing.
std::vector<std::string> jpg_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string_view name = entry->d_name;
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos && name.substr(dot + 1) == "jpg") names.emplace_back(name);
  }
  return names;
}

std::optional<std::int64_t> modified_at(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::int64_t>(st.st_mtime);
}

// Whether a capture may keep its file: recording and screenshots on, the application in front
// not blocked, and no "delete all" since the capture began.
Result<bool> capture_allowed(db::Connection& connection, const std::string& app_key, std::int64_t began) {
  if (!keys::is_on(read(connection, keys::kActivityEnabled))) return false;
  if (!keys::is_on(read(connection, keys::kActivityShots))) return false;
  if (!app_key.empty()) {
    auto blocked = db::blocked_keys(connection);
    if (!blocked) return blocked.failure();
    if (blocked->count(app_key)) return false;
  }
  auto cleared = keys::parse_integer(read(connection, keys::kShotsClearedAt).value_or(""));
  return !cleared || *cleared < began;
}

}  // namespace

Result<std::filesystem::path> shots_dir(fw::App& app) {
  auto base = app.app_data_dir();
  if (!base) return base.failure();
  std::filesystem::path folder = *base / "shots";
  std::error_code error;
  std::filesystem::create_directories(*base, error);
  if (error) return fail(os_error_text(error));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail(os_error_text(errno));
  if (!std::filesystem::is_directory(folder, error)) return fail(os_error_text(error ? error.value() : ENOTDIR));
  return folder;
}

void remove_in(const std::filesystem::path& folder, const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    std::filesystem::path name = std::filesystem::path(path).filename();
    if (name.empty() || name == "." || name == "..") continue;
    std::error_code ignored;
    std::filesystem::remove(folder / name, ignored);
  }
}

void remove_files(fw::App& app, const std::vector<std::string>& paths) {
  if (auto folder = shots_dir(app)) remove_in(*folder, paths);
}

void purge(fw::App& app, const std::filesystem::path& folder, std::int64_t cutoff) {
  auto db = app.state<db::Db>();
  if (!db) return;
  auto paths = db->with([&](db::Connection& connection) { return db::shots_take_before(connection, cutoff); });
  if (!paths) return;
  remove_in(folder, *paths);
  auto indexed = db->with([](db::Connection& connection) { return db::shot_paths(connection); });
  if (!indexed) return;
  std::set<std::string> named;
  for (const auto& path : *indexed) named.insert(std::filesystem::path(path).filename().string());
  for (const auto& name : jpg_names(folder)) {
    auto modified = modified_at(folder / name);
    if (modified && *modified < cutoff && !named.count(name)) {
      std::error_code ignored;
      std::filesystem::remove(folder / name, ignored);
    }
  }
}

Status clear_all(fw::App& app, db::Db& db, std::int64_t now) {
  auto taken = db.with([now](db::Connection& connection) -> Status {
    auto rows = db::shots_take_before(connection, std::numeric_limits<std::int64_t>::max());
    if (!rows) return rows.failure();
    return db::meta_set(connection, keys::kShotsClearedAt, std::to_string(now));
  });
  if (!taken) return taken;
  auto folder = shots_dir(app);
  if (!folder) return folder.failure();
  std::size_t failed = 0;
  std::string cause;
  for (const auto& name : jpg_names(*folder)) {
    std::error_code error;
    std::filesystem::remove(*folder / name, error);
    if (!error || error == std::errc::no_such_file_or_directory) continue;
    if (failed++ == 0) cause = os_error_text(error);
  }
  if (failed == 0) return {};
  return fail("Could not delete " + std::to_string(failed) + (failed == 1 ? " screenshot: " : " screenshots: ") +
              cause);
}

std::optional<TickContext> tick_context(fw::App& app, platform::IdleProbe& idle) {
  auto db = app.state<db::Db>();
  if (!db) return std::nullopt;
  auto context = db->with([&](db::Connection& connection) -> Result<std::optional<TickContext>> {
    std::optional<TickContext> none;
    if (!keys::is_on(read(connection, keys::kActivityEnabled))) return none;
    if (!keys::is_on(read(connection, keys::kActivityShots))) return none;
    TickContext out;
    out.interval = minutes_to_seconds(read(connection, keys::kActivityShotMinutes));
    std::int64_t threshold = minutes_to_seconds(read(connection, keys::kIdleMinutes));
    auto seconds = watch::whole_idle_seconds(idle.idle_seconds());
    if (seconds && *seconds >= static_cast<std::uint64_t>(threshold)) return none;
    out.app_key = read(connection, keys::kActivityCurrentApp).value_or("");
    if (!out.app_key.empty()) {
      auto blocked = db::blocked_keys(connection);
      if (!blocked || blocked->count(out.app_key)) return none;
    }
    out.app = read(connection, keys::kActivityCurrentAppName).value_or("");
    return std::optional<TickContext>(std::move(out));
  });
  return context ? *context : std::nullopt;
}

Result<std::string> capture(const std::filesystem::path& folder, const platform::CaptureDisplay& capture_display) {
  auto image = capture_display();
  if (!image) return image.failure();
  auto jpeg = encode_jpeg(half_size(*image), kJpegQuality);
  if (!jpeg) return jpeg.failure();
  std::string name = file_name(unix_now());
  if (auto written = write_private_file(folder / name, *jpeg); !written) return written.failure();
  return name;
}

ShotThread::ShotThread(fw::App& app, std::filesystem::path folder, std::int64_t now,
                       std::unique_ptr<platform::IdleProbe> idle, platform::CaptureDisplay capture_display)
    : app_(app),
      folder_(std::move(folder)),
      last_attempt_(now),
      idle_(std::move(idle)),
      capture_display_(std::move(capture_display)) {}

void ShotThread::tick(std::int64_t now) {
  if (now - last_purge_ >= kPurgeEvery) {
    purge(app_, folder_, now - kKeepShots);
    last_purge_ = now;
  }
  auto context = tick_context(app_, *idle_);
  if (!context || now - last_attempt_ < context->interval) return;
  last_attempt_ = now;
  auto name = capture(folder_, capture_display_);
  if (!name) return;
  // What changed while the capture ran (an application excluded, every screenshot deleted) is
  // checked again under the same hold of the lock as the insert; a file without a row goes.
  db::ShotRow row{0, now, *name, context->app_key, context->app};
  auto db = app_.state<db::Db>();
  auto kept = db ? db->with([&](db::Connection& connection) -> Result<bool> {
    auto allowed = capture_allowed(connection, row.app_key, now);
    if (!allowed || !*allowed) return allowed;
    if (auto inserted = db::shot_insert(connection, row); !inserted) return inserted.failure();
    return true;
  })
                 : Result<bool>(false);
  if (!kept || !*kept) remove_in(folder_, {*name});
}

void spawn(fw::App& app, const platform::Backends& backends) {
  spawn_detached_or_abort([&app, backends] {
    auto folder = shots_dir(app);
    if (!folder) return;
    ShotThread thread(app, *folder, unix_now(), backends.idle(), backends.capture_front_display);
    for (;;) {
      std::this_thread::sleep_for(std::chrono::seconds(30));
      thread.tick(unix_now());
    }
  });
}

}  // namespace tt::shot
