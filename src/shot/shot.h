#pragma once
// Screenshots: the folder, the capture thread with its schedule and daily purge, and deleting
// given screenshot files.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "framework/app.h"
#include "src/db/store.h"
#include "platform/backends.h"

namespace tt::shot {

// "shots" in the application data folder, created (mode 0700, with missing parents) when missing.
Result<std::filesystem::path> shots_dir(fw::App& app);

// Deletes each named file directly inside `folder`: only a path's last component counts, and a
// path without one (empty, ending in "..") is skipped. Every error is ignored.
void remove_in(const std::filesystem::path& folder, const std::vector<std::string>& paths);
// The same inside the screenshots folder; nothing when it cannot be resolved.
void remove_files(fw::App& app, const std::vector<std::string>& paths);

// Deletes the rows taken before `cutoff` and then, outside the store lock, their files, and the
// ".jpg" files last written before `cutoff` that no row names.
void purge(fw::App& app, const std::filesystem::path& folder, std::int64_t cutoff);

// Empties the index, marks the time of it for a capture under way, then deletes every ".jpg"
// file of the screenshots folder outside the lock. Fails with the store's or the folder's text,
// or with the count of files that could not be deleted and the first cause.
Status clear_all(fw::App& app, db::Db& db, std::int64_t now);

struct TickContext {
  std::string app_key;
  std::string app;
  std::int64_t interval = 600;
};
// Whether this tick may capture, decided under one hold of the store lock: recording and
// screenshots on, the user not idle, the front application not blocked.
std::optional<TickContext> tick_context(fw::App& app, platform::IdleProbe& idle);

// One capture into `folder`: the display in front at half size as a JPEG; the new file's name.
Result<std::string> capture(const std::filesystem::path& folder, const platform::CaptureDisplay& capture_display);

// The thread's schedule: a capture at most once per interval since the last attempt, a purge of
// week-old screenshots once a day.
class ShotThread {
 public:
  ShotThread(fw::App& app, std::filesystem::path folder, std::int64_t now,
             std::unique_ptr<platform::IdleProbe> idle, platform::CaptureDisplay capture_display);
  void tick(std::int64_t now);

 private:
  fw::App& app_;
  std::filesystem::path folder_;
  std::int64_t last_attempt_;
  std::int64_t last_purge_ = 0;
  std::unique_ptr<platform::IdleProbe> idle_;
  platform::CaptureDisplay capture_display_;
};

// Starts the screenshot thread (never joined); it ends at once when the folder cannot be made.
void spawn(fw::App& app, const platform::Backends& backends);

}  // namespace tt::shot
