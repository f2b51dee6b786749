#pragma once
// Puts a verified update in place. A folder is unpacked into a new folder beside the installed one
// and exchanged with it in one rename, so a failure at any step (or a kill) leaves the old version
// in place; a package is copied where only the administrator can write, verified again, and that
// very copy is handed to the package tool. Blocking; any thread.

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"
#include "src/update/minisign.h"

namespace tt::update {

// The file an installed application folder holds beside the executable.
inline constexpr const char* kFolderMarker = "ai.morvik.tovarin.time.desktop";
inline constexpr const char* kExecutable = "tovarin-time";
inline constexpr const char* kInstallHelper = "tovarin-time-install-update";

// True when `folder` is an application folder laid out by the install step.
bool is_application_folder(const std::filesystem::path& folder);

// Whether this user may replace `folder` (its parent is writable).
bool user_can_replace(const std::filesystem::path& folder);

// Verifies `archive` and replaces `folder` with its content.
Status install_folder(const PublicKey& key, const Signature& signature, const std::filesystem::path& archive,
                      const std::filesystem::path& folder);

// As the administrator: copies `package` into a new folder under `private_root` (made 0700),
// verifies the copy and runs `tool` with the copy's path appended.
Status install_package(const PublicKey& key, const Signature& signature, const std::filesystem::path& package,
                       const std::filesystem::path& private_root, std::vector<std::string> tool);

// A private folder (0700) for downloads, removed with the object.
class TempFolder {
 public:
  static Result<TempFolder> create(const std::filesystem::path& parent, const std::string& prefix);
  TempFolder(TempFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  TempFolder& operator=(TempFolder&&) = delete;
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  explicit TempFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

// Runs `argv` and waits; its standard error's last line becomes the failure text.
Status run_tool(const std::vector<std::string>& argv, const std::string& what);

}  // namespace tt::update
