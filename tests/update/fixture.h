#pragma once
// Shared pieces of the update tests: a temp folder, an application folder to replace, archives
// written entry by entry with libarchive, keys and signatures made by the minisign tool.

#include <filesystem>
#include <string>
#include <vector>

namespace tt::update::testing {

struct TempDir {
  TempDir();
  ~TempDir();
  std::filesystem::path path;
};

std::string read_file(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, const std::string& content);

// Every path below `root` with its type, link target or content: two equal trees print the same.
std::string tree(const std::filesystem::path& root);

// An installed application folder: the executable, the desktop file and a version file.
void make_app_folder(const std::filesystem::path& folder, const std::string& version);

struct Entry {
  std::string path;
  enum Type { File, Dir, Link, HardLink, Fifo } type = File;
  std::string content;  // file content, or the link's target
};
// A tar archive of `entries`, gzip-compressed unless `gzip` is false.
void write_archive(const std::filesystem::path& file, const std::vector<Entry>& entries, bool gzip = true);
// The archive of an application folder as the release step makes it ("tovarin-time/...").
void archive_folder(const std::filesystem::path& folder, const std::filesystem::path& archive);

// A key pair made with `minisign -G`; `encoded` is the public key file in Base64.
struct KeyPair {
  std::filesystem::path public_file;
  std::filesystem::path secret_file;
  std::string encoded;
};
KeyPair make_key(const std::filesystem::path& dir, const std::string& name);
// `minisign -S`: the signature file's text. `legacy` signs the file itself instead of its digest.
std::string sign(const KeyPair& key, const std::filesystem::path& file, bool legacy = false,
                 const std::string& trusted_comment = "tovarin-time update");
std::string base64(const std::string& bytes);

}  // namespace tt::update::testing
