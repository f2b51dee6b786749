#include "src/shot/shot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <fstream>
#include <regex>

#include "platform/fake/sensing_fake.h"
#include "src/db/settings.h"
#include "src/db/shots.h"
#include "src/shot/image.h"
#include "tests/shot/jpeg_reader.h"
#include "tests/watch/fixture.h"

namespace tt::shot {
namespace {

namespace keys = db::settings;
namespace fs = std::filesystem;

class ScriptedIdle : public platform::IdleProbe {
 public:
  double seconds = 0;
  double idle_seconds() override { return seconds; }
};

platform::RgbImage solid(int width, int height) {
  return {width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3, 200)};
}

mode_t mode_of(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

class Screenshots : public testing::StoreFixture {
 protected:
  Screenshots() {
    set(keys::kActivityEnabled, "1");
    set(keys::kActivityShots, "1");
    platform::fake::set_capture(solid(64, 48));
  }
  fs::path folder() { return *shots_dir(app_); }
  std::vector<db::ShotRow> shots() {
    auto rows = db_->with([](db::Connection& c) { return db::shots_range(c, INT64_MIN, INT64_MAX); });
    EXPECT_TRUE(rows.ok());
    return rows.ok() ? *rows : std::vector<db::ShotRow>{};
  }
  void touch(const fs::path& path) { std::ofstream(path) << "x"; }
  ScriptedIdle idle_;
};

TEST_F(Screenshots, IntervalFromTheSetting) {
  const std::pair<const char*, std::int64_t> cases[] = {
      {"5", 300}, {"+5", 300}, {"005", 300}, {"0", 60}, {"-4", 60},  {"", 600},
      {"ten", 600}, {" 5", 600}, {"5.0", 600}, {"+", 600}, {"99999999999999999999", 600},
  };
  for (const auto& [value, seconds] : cases) {
    set(keys::kActivityShotMinutes, value);
    auto context = tick_context(app_, idle_);
    ASSERT_TRUE(context) << value;
    EXPECT_EQ(context->interval, seconds) << "'" << value << "'";
  }
}

TEST_F(Screenshots, OnlyWhenBothSwitchesAreExactlyOn) {
  for (const char* key : {keys::kActivityEnabled, keys::kActivityShots}) {
    for (const char* value : {"true", "01", "1 ", "0"}) {
      set(key, value);
      EXPECT_FALSE(tick_context(app_, idle_)) << key << "=" << value;
    }
    set(key, "1");
  }
  EXPECT_TRUE(tick_context(app_, idle_));
}

TEST_F(Screenshots, NeverWhileIdleOrWhileABlockedApplicationIsInFront) {
  set(keys::kIdleMinutes, "0");  // below 1 counts as 1: 60 s
  idle_.seconds = 59.9;
  EXPECT_TRUE(tick_context(app_, idle_));
  idle_.seconds = 60;
  EXPECT_FALSE(tick_context(app_, idle_));
  idle_.seconds = NAN;
  EXPECT_TRUE(tick_context(app_, idle_));
  idle_.seconds = 0;

  exec("INSERT INTO activity_blocked (app_key, app) VALUES ('banking', 'Bank')");
  set(keys::kActivityCurrentApp, "banking");
  EXPECT_FALSE(tick_context(app_, idle_));
  set(keys::kActivityCurrentApp, "com.apple.loginwindow");
  EXPECT_FALSE(tick_context(app_, idle_));
  set(keys::kActivityCurrentApp, "editor");
  set(keys::kActivityCurrentAppName, "Editor");
  auto context = tick_context(app_, idle_);
  ASSERT_TRUE(context);
  EXPECT_EQ(context->app_key, "editor");
  EXPECT_EQ(context->app, "Editor");
  set(keys::kActivityCurrentApp, "");
  EXPECT_TRUE(tick_context(app_, idle_));
}

TEST_F(Screenshots, ScheduleCountsFromTheLastAttempt) {
  set(keys::kActivityShotMinutes, "1");
  set(keys::kActivityCurrentApp, "editor");
  ShotThread thread(app_, folder(), 10'000, std::make_unique<ScriptedIdle>(), platform::fake::backends().capture_front_display);
  thread.tick(10'030);
  EXPECT_TRUE(shots().empty());  // never at start
  thread.tick(10'060);
  ASSERT_EQ(shots().size(), 1u);
  EXPECT_EQ(shots()[0].taken_at, 10'060);
  EXPECT_EQ(shots()[0].app_key, "editor");

  platform::fake::set_capture(fail(platform::kScreenUnreadable));
  thread.tick(10'120);  // fails: the next attempt one interval later
  platform::fake::set_capture(solid(64, 48));
  thread.tick(10'150);
  EXPECT_EQ(shots().size(), 1u);
  thread.tick(10'180);
  EXPECT_EQ(shots().size(), 2u);

  thread.tick(9'000);  // clock set back: nothing until it passes the last attempt again
  EXPECT_EQ(shots().size(), 2u);
}

TEST_F(Screenshots, FilesAreNamedPrivateAndDecodeAtHalfSize) {
  platform::fake::set_capture(solid(3201, 1801));
  auto name = capture(folder(), platform::fake::backends().capture_front_display);
  ASSERT_TRUE(name.ok()) << name.error();
  EXPECT_TRUE(std::regex_match(*name, std::regex("[0-9]+-[0-9a-f]{6}\\.jpg")));
  EXPECT_EQ(mode_of(folder()), 0700u);
  EXPECT_EQ(mode_of(folder() / *name), 0600u);
  EXPECT_EQ(testing::decode_jpeg(folder() / *name), (std::pair<int, int>{1600, 900}));

  platform::fake::set_capture(solid(1, 1));
  auto tiny = capture(folder(), platform::fake::backends().capture_front_display);
  ASSERT_TRUE(tiny.ok());
  EXPECT_EQ(testing::decode_jpeg(folder() / *tiny), (std::pair<int, int>{1, 1}));  // full size

  platform::fake::set_capture(fail(platform::kScreenUnreadable));
  EXPECT_EQ(capture(folder(), platform::fake::backends().capture_front_display).error(), platform::kScreenUnreadable);
}

TEST_F(Screenshots, HalfSizeAveragesEachTwoByTwoSquare) {
  platform::RgbImage image{3, 2, {0, 0, 0, 100, 100, 100, 9, 9, 9, 200, 200, 200, 100, 100, 100, 9, 9, 9}};
  auto half = half_size(image);
  EXPECT_EQ(half.width, 1);
  EXPECT_EQ(half.height, 1);
  EXPECT_EQ(half.rgb, (std::vector<std::uint8_t>{100, 100, 100}));
}

TEST_F(Screenshots, PurgeDeletesWeekOldRowsAndOnlyTheirFilesInTheFolder) {
  fs::path outside = dir_ / "outside.jpg";
  touch(outside);
  touch(folder() / "old.jpg");
  touch(folder() / "outside.jpg");
  touch(folder() / "kept.jpg");
  std::int64_t now = 2'000'000;
  exec("INSERT INTO screenshots (taken_at, path, app_key, app) VALUES "
       "(" + std::to_string(now - 604'801) + ", 'old.jpg', '', ''),"
       "(" + std::to_string(now - 604'801) + ", '" + outside.string() + "', '', ''),"
       "(" + std::to_string(now - 604'801) + ", '../outside.jpg', '', ''),"
       "(" + std::to_string(now - 604'800) + ", 'kept.jpg', '', '')");
  ShotThread thread(app_, folder(), now, std::make_unique<ScriptedIdle>(), platform::fake::backends().capture_front_display);
  set(keys::kActivityEnabled, "0");  // the purge runs whatever the settings say
  thread.tick(now);
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_FALSE(fs::exists(folder() / "old.jpg"));
  EXPECT_FALSE(fs::exists(folder() / "outside.jpg"));
  EXPECT_TRUE(fs::exists(folder() / "kept.jpg"));
  ASSERT_EQ(shots().size(), 1u);
  EXPECT_EQ(shots()[0].path, "kept.jpg");
}

TEST_F(Screenshots, PurgeDeletesWeekOldJpgFilesThatNoRowNames) {
  const std::int64_t now = 2'000'000'000;
  auto aged = [&](const std::string& name, std::int64_t at) {
    touch(folder() / name);
    struct timeval times[2] = {{at, 0}, {at, 0}};
    ::utimes((folder() / name).c_str(), times);
  };
  aged("orphan.jpg", now - 604'801);
  aged("indexed.jpg", now - 604'801);
  aged("recent.jpg", now - 604'799);
  aged("notes.txt", now - 604'801);
  aged("upper.JPG", now - 604'801);
  exec("INSERT INTO screenshots (taken_at, path, app_key, app) VALUES (" + std::to_string(now) + ", 'indexed.jpg', '', '')");
  ShotThread thread(app_, folder(), now, std::make_unique<ScriptedIdle>(), platform::fake::backends().capture_front_display);
  thread.tick(now);
  EXPECT_FALSE(fs::exists(folder() / "orphan.jpg"));
  for (const char* kept : {"indexed.jpg", "recent.jpg", "notes.txt", "upper.JPG"}) EXPECT_TRUE(fs::exists(folder() / kept)) << kept;
}

TEST_F(Screenshots, ClearAllEmptiesTheIndexAndReportsFilesItCouldNotDelete) {
  touch(folder() / "a.jpg");
  touch(folder() / "keep.txt");
  fs::create_directories(folder() / "stuck.jpg" / "inside");  // a non-empty folder cannot be removed
  exec("INSERT INTO screenshots (taken_at, path, app_key, app) VALUES (5, 'a.jpg', '', '')");
  EXPECT_EQ(clear_all(app_, *db_, 100).error(), "Could not delete 1 screenshot: Directory not empty (os error 39)");
  EXPECT_TRUE(shots().empty());
  EXPECT_FALSE(fs::exists(folder() / "a.jpg"));
  EXPECT_TRUE(fs::exists(folder() / "keep.txt"));
  fs::remove_all(folder() / "stuck.jpg");
  EXPECT_TRUE(clear_all(app_, *db_, 100).ok());
}

TEST_F(Screenshots, ACaptureUnderWayWhenEverythingIsDeletedKeepsNoRowAndNoFile) {
  set(keys::kActivityShotMinutes, "1");
  ShotThread thread(app_, folder(), 10'000, std::make_unique<ScriptedIdle>(), platform::fake::backends().capture_front_display);
  ASSERT_TRUE(clear_all(app_, *db_, 10'060).ok());  // in the second the capture begins
  thread.tick(10'060);
  EXPECT_TRUE(shots().empty());
  EXPECT_TRUE(fs::is_empty(folder()));
  thread.tick(10'120);
  EXPECT_EQ(shots().size(), 1u);
}

TEST_F(Screenshots, RemoveFilesUsesOnlyTheLastComponentInsideTheFolder) {
  fs::path outside = dir_ / "a.jpg";
  touch(outside);
  touch(folder() / "a.jpg");
  touch(folder() / "b.jpg");
  touch(dir_ / "data" / "c.jpg");
  remove_files(app_, {outside.string(), "", "sub/..", "..", "../c.jpg", "nested/b.jpg"});
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(dir_ / "data" / "c.jpg"));
  EXPECT_FALSE(fs::exists(folder() / "a.jpg"));
  EXPECT_FALSE(fs::exists(folder() / "b.jpg"));
}

TEST_F(Screenshots, FolderErrorsComeBackAsText) {
  app_.set_data_dir_error("HOME is not set.");
  EXPECT_EQ(shots_dir(app_).error(), "HOME is not set.");
  remove_files(app_, {"a.jpg"});  // nothing to do, no crash
}

}  // namespace
}  // namespace tt::shot
