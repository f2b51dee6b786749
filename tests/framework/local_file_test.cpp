/*
 * Checks which local files a page may read, along the three steps of a request. local_file_path
 * decodes the request path, scope_folder turns a configured pattern into a folder, and
 * resolve_in_scope accepts a file only if its real location is below that folder. The fixture
 * builds its tree on disk, because symlinks must exist to be followed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "framework/local_file.h"

namespace tt::fw {
namespace {

namespace fs = std::filesystem;

class LocalFileScope : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/tt-local-file-XXXXXX";
    root_ = mkdtemp(pattern);
    app_data_ = root_ / "appdata";
    shots_ = app_data_ / "shots";
    fs::create_directories(shots_ / "2025");
    write(shots_ / "1700000000-abcdef.jpg");
    write(shots_ / "2025" / "deep.jpg");
    write(app_data_ / "time.sqlite");
    write(root_ / "outside.jpg");
    fs::create_symlink(root_ / "outside.jpg", shots_ / "escape.jpg");
    // A file reached through this link has a path that looks as if it were below the shots folder.
    fs::create_directory_symlink(root_, shots_ / "escape-dir");
    fs::create_symlink(shots_ / "1700000000-abcdef.jpg", shots_ / "inner-link.jpg");
  }
  // remove_all deletes symlinks without following them, so the links in the tree do no harm.
  void TearDown() override { fs::remove_all(root_); }
  static void write(const fs::path& path) { std::ofstream(path) << "jpeg"; }

  Result<fs::path> resolve(const fs::path& requested) {
    auto folder = scope_folder("$APPDATA/shots/**", app_data_);
    if (!folder) return folder.failure();
    return resolve_in_scope({*folder}, requested);
  }

  fs::path root_, app_data_, shots_;
};

TEST_F(LocalFileScope, ServesFilesAtAnyDepthBelowTheShotsFolder) {
  EXPECT_TRUE(resolve(shots_ / "1700000000-abcdef.jpg"));
  EXPECT_TRUE(resolve(shots_ / "2025" / "deep.jpg"));
  auto inner = resolve(shots_ / "inner-link.jpg");
  ASSERT_TRUE(inner);
  // The answer is the link's target, not the link. The expected path is made canonical too, in
  // case /tmp is itself a symlink.
  EXPECT_EQ(*inner, fs::canonical(shots_ / "1700000000-abcdef.jpg"));
}

TEST_F(LocalFileScope, ForbidsEverythingElse) {
  const fs::path forbidden[] = {
      shots_ / ".." / "time.sqlite",           // climbs out with ..
      shots_ / "2025" / ".." / "2025" / "deep.jpg",  // any .. is refused, even one that stays inside
      app_data_ / "time.sqlite",               // an absolute path elsewhere
      "/etc/passwd",
      shots_ / "escape.jpg",                   // a symlink out of the folder
      shots_ / "escape-dir" / "outside.jpg",   // a symlinked folder out of it
      shots_,                                  // the folder itself
      shots_ / "missing.jpg",
      "shots/1700000000-abcdef.jpg",           // relative
  };
  for (const auto& path : forbidden) {
    auto answer = resolve(path);
    EXPECT_FALSE(answer) << path;
    if (!answer) {
      // One text for each refusal, so a missing file looks the same as a forbidden one.
      EXPECT_EQ(answer.error(), kForbidden);
    }
  }
}

TEST(LocalFilePath, DecodesTheRequestPath) {
  struct Case {
    const char* uri_path;
    const char* path;  // null: refused
  };
  // One leading slash is dropped, so an absolute path needs its own as %2F. Dots are decoded but
  // not resolved: "/%2Fa%2F%2E%2E%2Fb" becomes "/a/../b", which resolve_in_scope then has to
  // refuse.
  const Case cases[] = {
      {"/%2Fhome%2Fa%20b%2Fshots%2Fx.jpg", "/home/a b/shots/x.jpg"},
      {"/home/a/shots/x.jpg", "home/a/shots/x.jpg"},
      {"/%2Fa%2F%2E%2E%2Fb", "/a/../b"},
      {"/%2Fa%00b", nullptr},
      {"/%2", nullptr},
      {"/%zz", nullptr},
  };
  for (const auto& c : cases) {
    auto path = local_file_path(c.uri_path);
    if (!c.path) {
      EXPECT_FALSE(path) << c.uri_path;
      continue;
    }
    ASSERT_TRUE(path) << c.uri_path;
    EXPECT_EQ(path->string(), c.path);
  }
}

TEST(ScopeFolder, ExpandsTheAppDataPatternOnly) {
  auto folder = scope_folder("$APPDATA/shots/**", "/home/u/.local/share/ai.morvik.tovarin.time");
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, fs::path("/home/u/.local/share/ai.morvik.tovarin.time/shots"));
  // Refused are another base, a "..", a single star, the bare data folder, an absolute path and a
  // star inside a folder name.
  for (const char* pattern : {"$HOME/**", "$APPDATA/../**", "$APPDATA/shots/*", "$APPDATA/**", "/etc/**", "$APPDATA/a*/**"})
    EXPECT_FALSE(scope_folder(pattern, "/x")) << pattern;
}

}  // namespace
}  // namespace tt::fw
