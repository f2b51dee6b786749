#include "framework/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "core/os_error.h"

namespace tt::fw {

Result<std::filesystem::path> app_data_dir_from_home() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return fail("HOME is not set.");
  return std::filesystem::path(home) / ".local" / "share" / kAppIdentifier;
}

Status make_private_folder(const std::filesystem::path& folder) {
  std::error_code error;
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), error);
  if (error) return fail(os_error_text(error));
  if (::mkdir(folder.c_str(), 0700) == 0) return {};
  if (errno != EEXIST) return fail(os_error_text(errno));
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return fail(os_error_text(errno));
  if (!S_ISDIR(info.st_mode)) return fail(os_error_text(ENOTDIR));
  if (info.st_uid != ::getuid() || (info.st_mode & 077) == 0) return {};
  if (::chmod(folder.c_str(), info.st_mode & 07700) != 0) return fail(os_error_text(errno));
  return {};
}

}  // namespace tt::fw
