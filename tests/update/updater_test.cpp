// The self-update plugin against a scripted feed server: what a check answers for each feed
// answer, and download-and-install into an application folder, one at a time.
#include <gtest/gtest.h>

#include <future>

#include "src/update/updater.h"
#include "tests/auth/http_server.h"
#include "tests/update/fixture.h"

namespace tt::update {
namespace {

namespace fs = std::filesystem;
using auth::testing::HttpServer;
using auth::testing::Reply;
using auth::testing::Request;
using namespace testing;

// A server whose reply function can be exchanged while it runs, since the handler looks up answer
// at each request. It has to be set before the first request: calling an empty std::function
// throws. The handler captures this, so a Feed must stay where it was made, and answer is declared
// first so that it outlives the server.
struct Feed {
  std::function<Reply(const Request&)> answer;
  HttpServer server{[this](const Request& r) { return answer(r); }};
};

// Fixes the running version at 1.0.45 and the platform at linux, x86_64 and app, which the feed
// replies below are written against. emit stays unset unless a test adds it.
UpdaterConfig config_for(const std::vector<std::string>& endpoints, const std::string& key, const fs::path& folder,
                         const fs::path& downloads) {
  UpdaterConfig config;
  config.endpoints = endpoints;
  config.public_key = key;
  config.current_version = "1.0.45";
  config.platform = {"linux", "x86_64", "app"};
  config.folder = folder;
  config.download_root = downloads;
  return config;
}

TEST(Updater, CheckAnswersForEachFeedAnswer) {
  Feed feed;
  const std::string endpoint = feed.server.origin() + "/api/desktop/updates/{{target}}/{{arch}}/{{current_version}}?bundle={{bundle_type}}";
  // This test only calls check(), so it gets by with an empty key and a folder that does not
  // exist.
  SelfUpdater updater(config_for({endpoint}, "", "/nonexistent", "/tmp"));
  struct Case {
    const char* what;
    Reply reply;
    // Empty together with an empty error means that the check succeeds but offers nothing, as for
    // a 204 answer or a version that is not newer.
    std::optional<std::string> version;  // offered
    std::string error;
  };
  // 2 << 20 is 2097152 characters of notes, twice the limit of 1048576 bytes. The manifest is
  // otherwise valid and newer, so only its size can refuse it.
  const std::string huge = R"({"version":"1.0.46","url":"u","signature":"s","notes":")" + std::string(2 << 20, 'x') + "\"}";
  const std::vector<Case> cases = {
      {"204", Reply(204, ""), std::nullopt, ""},
      {"newer", Reply(200, R"({"version":"1.0.46","notes":"n","url":"https://h/a","signature":"c2ln"})"), "1.0.46", ""},
      {"same", Reply(200, R"({"version":"1.0.45","url":"https://h/a","signature":"c2ln"})"), std::nullopt, ""},
      {"older", Reply(200, R"({"version":"0.9.0","url":"https://h/a","signature":"c2ln"})"), std::nullopt, ""},
      {"not JSON", Reply(200, "<html>", "text/html"), std::nullopt, "The update feed’s answer is not JSON."},
      {"server error", Reply(500, "{}"), std::nullopt,
       "The update feed could not be reached: the feed answered 500 Internal Server Error."},
      {"huge", Reply(200, huge), std::nullopt,
       "The update feed’s answer could not be read: the answer is larger than 1048576 bytes."},
  };
  for (const auto& c : cases) {
    feed.answer = [&](const Request&) { return c.reply; };
    auto answer = updater.check();
    if (!c.error.empty()) {
      ASSERT_FALSE(answer) << c.what;
      EXPECT_EQ(answer.error(), c.error) << c.what;
      continue;
    }
    ASSERT_TRUE(answer) << c.what << ": " << answer.error();
    // The result has two layers: the outer one says whether the check worked, the inner one
    // whether there is an update.
    EXPECT_EQ(answer->has_value(), c.version.has_value()) << c.what;
    if (c.version) {
      EXPECT_EQ((**answer)["version"], *c.version);
      EXPECT_EQ((**answer)["currentVersion"], "1.0.45");
      // The rid is the handle that download_and_install takes to find this update again.
      EXPECT_TRUE((**answer)["rid"].is_number_unsigned());
    }
  }
  auto request = feed.server.requests().back();
  EXPECT_EQ(request.target, "/api/desktop/updates/linux/x86_64/1.0.45?bundle=app");
  EXPECT_EQ(request.headers["accept"], "application/json");
  EXPECT_EQ(request.headers["user-agent"], "tovarin-time-updater/1.0.45");
}

TEST(Updater, AFailingEndpointHandsOverToTheNext) {
  // The first endpoint answers 503. Its failure must not show in the result once the second
  // endpoint gives a usable manifest.
  Feed broken, good;
  broken.answer = [](const Request&) { return Reply(503, ""); };
  good.answer = [](const Request&) { return Reply(200, R"({"version":"1.0.46","url":"https://h/a","signature":"c2ln"})"); };
  SelfUpdater updater(config_for({broken.server.origin() + "/feed", good.server.origin() + "/feed"}, "", "/x", "/tmp"));
  auto answer = updater.check();
  ASSERT_TRUE(answer && *answer);
  EXPECT_EQ((**answer)["version"], "1.0.46");
}

TEST(Updater, DownloadAndInstallReplacesTheFolderOnceWithProgress) {
  TempDir dir;
  KeyPair key = make_key(dir.path, "release");
  fs::path folder = dir.path / "apps" / "tovarin-time";
  make_app_folder(folder, "1.0.45");
  fs::path next = dir.path / "next";
  make_app_folder(next, "1.0.46");
  fs::path archive = dir.path / "next.tar.gz";
  archive_folder(next, archive);
  std::string signature = base64(sign(key, archive));
  const std::string archive_bytes = read_file(archive);

  // Holds back the archive's reply until the test allows it, so that the first install is
  // certainly still busy when the second is asked for.
  std::promise<void> release_download;
  std::shared_future<void> released = release_download.get_future().share();
  Feed feed;
  feed.answer = [&](const Request& r) {
    if (r.path == "/feed")
      return Reply(200, R"({"version":"1.0.46","url":")" + feed.server.origin() + R"(/a.tar.gz","signature":")" + signature + "\"}");
    // Blocks only the archive request; the feed request above has already been answered, so
    // check() is not held up.
    released.wait();
    return Reply(200, archive_bytes, "application/gzip");
  };
  std::vector<std::string> events;
  std::mutex events_mutex;
  auto config = config_for({feed.server.origin() + "/feed"}, key.encoded, folder, dir.path / "downloads");
  config.emit = [&](const std::string& event, const fw::Json& payload) {
    // Events can come from the thread that runs the install, hence the lock. Progress events are
    // recorded by the kind in their payload, others by their own name.
    std::lock_guard lock(events_mutex);
    events.push_back(event == "updater:progress" ? payload["event"].get<std::string>() : event);
  };
  auto updater = std::make_shared<SelfUpdater>(config);
  auto record = updater->check();
  ASSERT_TRUE(record && *record);
  auto rid = (**record)["rid"].get<std::uint64_t>();

  // Runs on its own thread because the call does not return before the download is released. The
  // loop below waits until the server has seen the archive request, which proves that the install
  // is under way.
  auto first = std::async(std::launch::async, [&] { return updater->download_and_install(rid); });
  while (feed.server.requests_to("/a.tar.gz").empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  auto second = updater->download_and_install(rid);
  EXPECT_EQ(second.error(), "An update is already being installed.");
  // Has to come before first.get(), which would otherwise wait for a download that is never
  // released.
  release_download.set_value();
  auto done = first.get();
  ASSERT_TRUE(done) << done.error();
  EXPECT_NE(read_file(folder / "tovarin-time").find("1.0.46"), std::string::npos);
  // The first install has returned by now, so the list is read without the lock.
  EXPECT_EQ(events.front(), "Started");
  EXPECT_EQ(events.back(), "updater:installed");
  // The download ends with Finished and the replaced folder is reported last, so Finished must be
  // the event directly before it.
  EXPECT_EQ(*(events.end() - 2), "Finished");
  // Installed: asking again answers at once and downloads nothing more.
  EXPECT_TRUE(updater->download_and_install(rid));
  // Still one request for the archive, so the repeated call was answered from the remembered
  // result.
  EXPECT_EQ(feed.server.requests_to("/a.tar.gz").size(), 1u);
  EXPECT_TRUE(fs::is_empty(dir.path / "downloads"));
}

TEST(Updater, OnlyAnInstalledApplicationFolderIsReplaced) {
  TempDir dir;
  KeyPair key = make_key(dir.path, "release");
  // Holds the executable but neither the desktop file nor the icons that make_app_folder writes,
  // like the output folder of a build.
  fs::path build_tree = dir.path / "build" / "src";
  write_file(build_tree / "tovarin-time", "binary");
  fs::path archive = dir.path / "next.tar.gz";
  // The archive and its signature are valid, so the refusal has to come from the folder that would
  // be replaced.
  write_archive(archive, {{"tovarin-time/tovarin-time", Entry::File, "v2"}});
  std::string signature = base64(sign(key, archive));
  const std::string bytes = read_file(archive);
  Feed feed;
  feed.answer = [&](const Request& r) {
    if (r.path == "/feed")
      return Reply(200, R"({"version":"1.0.46","url":")" + feed.server.origin() + R"(/a","signature":")" + signature + "\"}");
    return r.path == "/a" ? Reply(200, bytes, "application/gzip") : Reply(404, "");
  };
  auto updater = std::make_shared<SelfUpdater>(config_for({feed.server.origin() + "/feed"}, key.encoded, build_tree, dir.path));
  auto record = updater->check();
  ASSERT_TRUE(record && *record);
  auto status = updater->download_and_install((**record)["rid"].get<std::uint64_t>());
  EXPECT_EQ(status.error(), "Tovarin Time is not running from an installed application folder, so it cannot replace itself.");
  // The file keeps its old content, so the refusal came before anything was written over it.
  EXPECT_EQ(read_file(build_tree / "tovarin-time"), "binary");
  // No check has given out the handle 999, so it is refused by name.
  EXPECT_EQ(updater->download_and_install(999).error(), "No update with the handle 999 is pending; check again.");
}

}  // namespace
}  // namespace tt::update
