// Installing a signed archive over an application folder, with signatures made by minisign: a good
// archive replaces the folder; every bad signature or archive fails with its text and leaves the
// installed tree exactly as it was.
#include <gtest/gtest.h>

#include <fstream>

#include "src/update/install.h"
#include "src/update/minisign.h"
#include "tests/update/fixture.h"

namespace tt::update {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Gives each test a fresh temporary folder with version 1.0.45 installed, version 1.0.46 packed as
// an archive, and a key to sign with. The installed folder is the only thing inside apps, so
// counting the entries there shows whether an install left anything behind.
class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    key = make_key(dir.path, "release");
    make_app_folder(folder, "1.0.45");
    fs::path next = dir.path / "next";
    make_app_folder(next, "1.0.46");
    archive_folder(next, archive);
    // Taken once the folder is complete; the failure tests compare the tree with this text to
    // prove that nothing in it changed.
    before = tree(folder);
  }

  // Parses the key, then the signature, then installs, and returns at the first failure, so the
  // error text tells which stage refused. signature_text is the plain text minisign wrote; it is
  // put into Base64 here because decode_feed_signature takes the form used in the feed.
  Status install_with(const std::string& signature_text, const std::string& public_key) {
    auto parsed_key = parse_public_key(public_key);
    if (!parsed_key) return fail(parsed_key.error());
    auto signature = decode_feed_signature(base64(signature_text));
    if (!signature) return fail(signature.error());
    return install_folder(*parsed_key, *signature, archive, folder);
  }

  // Must stay declared before folder and archive, whose initialisers read dir.path.
  TempDir dir;
  KeyPair key;
  fs::path folder = dir.path / "apps" / "tovarin-time";
  fs::path archive = dir.path / "update.tar.gz";
  std::string before;
};

TEST_F(Install, GoodArchiveReplacesTheFolderInBothSignatureForms) {
  for (bool legacy : {false, true}) {
    // Puts the old version back, since the first pass has already replaced it; the second pass
    // would otherwise find 1.0.46 there before installing.
    make_app_folder(folder, "1.0.45");
    auto status = install_with(sign(key, archive, legacy), key.encoded);
    ASSERT_TRUE(status) << status.error();
    EXPECT_NE(read_file(folder / "tovarin-time").find("1.0.46"), std::string::npos);
    EXPECT_EQ(read_file(folder / "icons/hicolor/32x32/apps/ai.morvik.tovarin.time.png"), "icon 1.0.46");
    // Nothing is left beside the folder: no staging copy, no old version.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.parent_path()), fs::directory_iterator()), 1);
  }
}

TEST_F(Install, BadSignaturesFailAndLeaveTheFolderUntouched) {
  const std::string good = sign(key, archive, false);
  KeyPair other = make_key(dir.path, "other");
  std::string tampered_comment = good;
  // The search text is 18 characters long, so the replacement starts at the comment itself and
  // overwrites its first 8 characters. The leading newline matters: without it the search would
  // stop inside the "untrusted comment: " line at the top.
  tampered_comment.replace(tampered_comment.find("\ntrusted comment: ") + 18, 8, "tampered");
  std::string truncated = good.substr(0, good.size() / 2);

  struct Case {
    const char* what;
    // A function and not a ready text, so that any tampering happens when the case runs, after the
    // archive has been restored.
    std::function<std::string()> signature;  // may tamper with the archive
    std::string public_key;
    const char* expected;
  };
  // The expected texts also show the order of the checks. A foreign key id is reported before any
  // signature is judged, and the trusted comment is checked before the file: the forged signature
  // fits neither, yet the comment is what gets reported.
  const std::vector<Case> cases = {
      {"tampered archive",
       [&] {
         std::string bytes = read_file(archive);
         // Changes one byte in the middle and keeps the length, so only the signature check can
         // notice it.
         bytes[bytes.size() / 2] ^= 0x5a;
         write_file(archive, bytes);
         return good;
       },
       key.encoded, "The update’s signature does not match the downloaded file."},
      {"wrong key", [&] { return good; }, other.encoded, "The update was signed with a different key."},
      {"same key id, other key",
       [&] {
         // The other key's signature carries the release key's id: only the check itself can tell.
         std::string forged = sign(other, archive, false);
         // The signature stands on the second line, after the untrusted comment.
         auto lines_at = forged.find('\n') + 1;
         bool ok = false;
         // A Minisign signature has 74 bytes: 2 for the algorithm, 8 for the key id and 64 for the
         // signature. In Base64 that is 25 groups of four, hence 100 characters.
         std::string raw = base64_decode(forged.substr(lines_at, 100), ok);
         std::string release_raw = base64_decode(good.substr(good.find('\n') + 1, 100), ok);
         // Copies only the key id, bytes 2 to 9, and leaves the other key's signature bytes as
         // they are. The length stays 74, so the new text fills exactly the 100 characters it
         // replaces.
         raw.replace(2, 8, release_raw.substr(2, 8));
         return forged.replace(lines_at, 100, base64(raw));
       },
       key.encoded, "The update’s trusted comment does not match its signature."},
      {"truncated signature", [&] { return truncated; }, key.encoded, "The update’s signature is not a Minisign signature."},
      {"changed trusted comment", [&] { return tampered_comment; }, key.encoded,
       "The update’s trusted comment does not match its signature."},
      {"any bytes", [&] { return std::string("\x01\x02garbage\n\xff", 11); }, key.encoded,
       "The update’s signature is not a Minisign signature."},
      {"empty key", [&] { return good; }, "", "The update-signing public key is not Base64."},
  };
  const std::string original_archive = read_file(archive);
  for (const auto& c : cases) {
    // The first case changes the archive on disk; without this the later cases could fail for that
    // reason instead of their own.
    write_file(archive, original_archive);
    // c.signature() is evaluated before install_with starts, so a tampered archive is already in
    // place when it is verified.
    auto status = install_with(c.signature(), c.public_key);
    ASSERT_FALSE(status) << c.what;
    EXPECT_EQ(status.error(), c.expected) << c.what;
    EXPECT_EQ(tree(folder), before) << c.what;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.parent_path()), fs::directory_iterator()), 1) << c.what;
  }
}

TEST_F(Install, SignedButBrokenArchivesLeaveTheFolderUntouched) {
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    bool gzip;
    const char* expected;
  };
  // A link as such is allowed; what counts is where it leads. "in" points to a folder beside it
  // and passes, but the entry "in/x" below it is refused, because writing it would follow the
  // link. "../../outside" climbs above the archive's top folder and is refused at the link itself.
  const std::vector<Case> cases = {
      {"absolute path", {{"/etc/evil", Entry::File, "x"}}, true, "The update archive holds an absolute path \u201c/etc/evil\u201d."},
      {"dot-dot", {{"tovarin-time/../evil", Entry::File, "x"}}, true,
       "The update archive holds a path out of its folder \u201ctovarin-time/../evil\u201d."},
      {"link out", {{"tovarin-time/up", Entry::Link, "../../outside"}}, true,
       "The update archive holds a link out of its folder \u201ctovarin-time/up\u201d."},
      {"absolute link", {{"tovarin-time/etc", Entry::Link, "/etc"}}, true,
       "The update archive holds a link out of its folder \u201ctovarin-time/etc\u201d."},
      {"path through a link",
       {{"tovarin-time/sub", Entry::Dir}, {"tovarin-time/in", Entry::Link, "sub"}, {"tovarin-time/in/x", Entry::File, "x"}},
       true, "The update archive holds a path through a link \u201ctovarin-time/in/x\u201d."},
      {"hard link", {{"tovarin-time/h", Entry::HardLink, "/etc/passwd"}}, true,
       "The update archive holds a hard link \u201ctovarin-time/h\u201d."},
      {"fifo", {{"tovarin-time/pipe", Entry::Fifo}}, true,
       "The update archive holds something other than files, folders and links \u201ctovarin-time/pipe\u201d."},
      {"twice", {{"tovarin-time/a", Entry::File, "1"}, {"tovarin-time/a", Entry::File, "2"}}, true,
       "The update archive holds \u201ctovarin-time/a\u201d twice."},
      {"not gzip", {{"tovarin-time/tovarin-time", Entry::File, "x"}}, false,
       "The update archive is not a gzip-compressed tar archive."},
      {"no executable", {{"tovarin-time/readme", Entry::File, "x"}}, true,
       "The update archive holds no tovarin-time executable."},
      {"empty", {}, true, "The update archive is empty."},
  };
  for (const auto& c : cases) {
    write_archive(archive, c.entries, c.gzip);
    // Signs after writing, so every archive here carries a valid signature and the refusal has to
    // come from reading its content.
    auto status = install_with(sign(key, archive), key.encoded);
    ASSERT_FALSE(status) << c.what;
    EXPECT_EQ(status.error(), c.expected) << c.what;
    EXPECT_EQ(tree(folder), before) << c.what;
    EXPECT_FALSE(fs::exists(dir.path / "outside")) << c.what;
  }
  // Bytes that are no archive at all get the same text as a tar file without compression.
  write_file(archive, "this is not an archive at all");
  auto status = install_with(sign(key, archive), key.encoded);
  EXPECT_EQ(status.error(), "The update archive is not a gzip-compressed tar archive.");
  EXPECT_EQ(tree(folder), before);
}

TEST_F(Install, ALeftoverOfAKilledInstallIsClearedByTheNext) {
  // Has the name form of an install's working folder: hidden, beside the application folder, with
  // a suffix after "update-". A run that was killed could not remove it, so the next install has
  // to.
  fs::path leftover = folder.parent_path() / ".tovarin-time.update-abc123";
  make_app_folder(leftover / "new", "0.0.1");
  auto status = install_with(sign(key, archive), key.encoded);
  ASSERT_TRUE(status) << status.error();
  EXPECT_FALSE(fs::exists(leftover));
}

TEST_F(Install, LinksInsideTheFolderAreKept) {
  // These links are relative and stay inside: "../tovarin-time" seen from bin leads to the
  // executable in the top folder.
  write_archive(archive, {{"tovarin-time/tovarin-time", Entry::File, "v2"},
                          {"tovarin-time/lib/", Entry::Dir},
                          {"tovarin-time/lib/real.so", Entry::File, "so"},
                          {"tovarin-time/lib/alias.so", Entry::Link, "real.so"},
                          {"tovarin-time/bin/", Entry::Dir},
                          {"tovarin-time/bin/run", Entry::Link, "../tovarin-time"}});
  auto status = install_with(sign(key, archive), key.encoded);
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(fs::read_symlink(folder / "lib/alias.so"), "real.so");
  // Reads through the link, which shows that it resolves in the final place and does not depend on
  // the folder the archive was unpacked in.
  EXPECT_EQ(read_file(folder / "bin/run"), "v2");
}

// The administrator's step verifies its own copy and hands exactly that copy to the package tool.
TEST_F(Install, PackageToolGetsTheVerifiedCopyOnly) {
  fs::path package = dir.path / "tovarin-time_1.0.46_amd64.deb";
  write_file(package, "debian package bytes");
  std::string signature_text = sign(key, package);
  auto parsed_key = parse_public_key(key.encoded);
  // Takes minisign's text directly, without the Base64 layer that install_with adds for the feed's
  // form.
  auto signature = parse_signature(signature_text);
  ASSERT_TRUE(parsed_key && signature);
  fs::path tool = dir.path / "tool.sh";
  fs::path seen = dir.path / "seen";
  write_file(tool, "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + seen.string() + "'\ncat \"$1\" >> '" + seen.string() + "'\n");
  fs::permissions(tool, fs::perms::owner_all);
  fs::path private_root = dir.path / "root-only";

  auto status = install_package(*parsed_key, *signature, package, private_root, {tool.string()});
  ASSERT_TRUE(status) << status.error();
  std::string record = read_file(seen);
  // rfind from position 0 tests for a prefix: the tool must receive a copy inside the private
  // folder and not the path of the download.
  EXPECT_EQ(record.rfind(private_root.string() + "/package-", 0), 0u) << record;
  EXPECT_NE(record.find("debian package bytes"), std::string::npos);
  // Only the owner may enter the private folder (mode 0700), so other users cannot exchange the
  // copy between the check and the tool's run.
  EXPECT_EQ(fs::status(private_root).permissions() & fs::perms::all, fs::perms::owner_all);

  // A file swapped after the user-side check: the copy does not verify and the tool never runs.
  fs::remove(seen);
  write_file(package, "something else entirely");
  status = install_package(*parsed_key, *signature, package, private_root, {tool.string()});
  EXPECT_EQ(status.error(), "The update’s signature does not match the downloaded file.");
  EXPECT_FALSE(fs::exists(seen));
  // Nothing stays in the private folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(private_root), fs::directory_iterator()), 0);

  // When the tool fails, its own message from standard error becomes the error text, without the
  // line end and without the exit status.
  write_file(tool, "#!/bin/sh\necho 'E: the package tool refused' >&2\nexit 100\n");
  write_file(package, "debian package bytes");
  status = install_package(*parsed_key, *signature, package, private_root, {tool.string()});
  EXPECT_EQ(status.error(), "E: the package tool refused");
}

}  // namespace
}  // namespace tt::update
