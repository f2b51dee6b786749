/*
 * Makes real inputs for the update tests: temporary folders, application trees, tar archives, and
 * keys and signatures from the minisign command. archive_folder turns a tree into Entry records
 * and hands them to write_archive; make_key and sign run the tool and read back the files it
 * wrote. minisign must therefore be installed and found by the shell, or make_key and sign throw.
 */
#include "tests/update/fixture.h"

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tt::update::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  // mkdtemp replaces the X characters in place, so it needs a writable string, and path is taken
  // from it only afterwards.
  std::string pattern = (fs::temp_directory_path() / "tt-update-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

TempDir::~TempDir() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code error;
  fs::remove_all(path, error);
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const fs::path& file, const std::string& content) {
  fs::create_directories(file.parent_path());
  // The stream is a temporary that closes at the end of this statement, so the content is on disk
  // before a caller reads, signs or runs the file.
  std::ofstream(file, std::ios::binary) << content;
}

std::string tree(const fs::path& root) {
  std::vector<std::string> lines;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    auto relative = fs::relative(it->path(), root).string();
    // Links are tested first because is_directory() follows them: a link to a folder would
    // otherwise be printed as a folder and its target lost.
    if (it->is_symlink()) lines.push_back(relative + " -> " + fs::read_symlink(it->path()).string());
    else if (it->is_directory()) lines.push_back(relative + "/");
    else lines.push_back(relative + " = " + read_file(it->path()));
  }
  // Directory iteration has no fixed order, so without sorting two equal trees could print
  // differently.
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

void make_app_folder(const fs::path& folder, const std::string& version) {
  write_file(folder / "tovarin-time", "#!/bin/sh\necho Tovarin Time " + version + "\n");
  fs::permissions(folder / "tovarin-time", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  write_file(folder / "ai.morvik.tovarin.time.desktop", "[Desktop Entry]\n");
  write_file(folder / "icons/hicolor/32x32/apps/ai.morvik.tovarin.time.png", "icon " + version);
}

void write_archive(const fs::path& file, const std::vector<Entry>& entries, bool gzip) {
  struct archive* a = archive_write_new();
  // Filter and format must be set before the archive is opened. Without the filter the result is a
  // plain tar file.
  if (gzip) archive_write_add_filter_gzip(a);
  archive_write_set_format_pax_restricted(a);
  archive_write_open_filename(a, file.c_str());
  for (const auto& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.c_str());
    // Modes are fixed by type, so the permissions of a source file are not carried into the
    // archive.
    archive_entry_set_perm(entry, e.type == Entry::Dir ? 0755 : 0644);
    switch (e.type) {
      case Entry::File:
        archive_entry_set_filetype(entry, AE_IFREG);
        // The tar header records the size, so it has to be known before the header is written.
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
        break;
      case Entry::Dir: archive_entry_set_filetype(entry, AE_IFDIR); break;
      case Entry::Link:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, e.content.c_str());
        break;
      case Entry::HardLink:
        // A hard link is a regular entry that names another path and carries no data of its own.
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, e.content.c_str());
        break;
      case Entry::Fifo: archive_entry_set_filetype(entry, AE_IFIFO); break;
    }
    archive_write_header(a, entry);
    if (e.type == Entry::File) archive_write_data(a, e.content.data(), e.content.size());
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
}

void archive_folder(const fs::path& folder, const fs::path& archive) {
  // The iterator yields only what lies below the folder, so the top folder gets its entry by hand.
  std::vector<Entry> entries{{"tovarin-time/", Entry::Dir}};
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    std::string name = "tovarin-time/" + fs::relative(it->path(), folder).string();
    if (it->is_symlink()) entries.push_back({name, Entry::Link, fs::read_symlink(it->path()).string()});
    else if (it->is_directory()) entries.push_back({name + "/", Entry::Dir});
    else entries.push_back({name, Entry::File, read_file(it->path())});
  }
  write_archive(archive, entries);
}

std::string base64(const std::string& bytes) {
  // Every started group of three bytes takes four characters, and EVP_EncodeBlock also writes a
  // closing NUL. For 4 bytes that is 4 * 2 + 1 = 9; the call returns 8 and the resize drops the
  // NUL.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

namespace {

void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

}  // namespace

KeyPair make_key(const fs::path& dir, const std::string& name) {
  KeyPair key{dir / (name + ".pub"), dir / (name + ".key"), ""};
  // -W makes a key without a password, so that neither this call nor a later signing waits for
  // input; -f overwrites files of the same name.
  run("minisign -G -W -f -p '" + key.public_file.string() + "' -s '" + key.secret_file.string() + "' >/dev/null");
  key.encoded = base64(read_file(key.public_file));
  return key;
}

std::string sign(const KeyPair& key, const fs::path& file, bool legacy, const std::string& trusted_comment) {
  // The path follows from the file's name, so signing the same file again replaces its earlier
  // signature.
  fs::path signature = file.string() + ".minisig";
  run("minisign -S " + std::string(legacy ? "-l " : "") + "-s '" + key.secret_file.string() + "' -m '" + file.string() +
      "' -x '" + signature.string() + "' -t '" + trusted_comment + "' >/dev/null");
  return read_file(signature);
}

}  // namespace tt::update::testing
