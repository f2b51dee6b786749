#include "framework/paths.h"

#include <cstdlib>

namespace tt::fw {

Result<std::filesystem::path> app_data_dir_from_home() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return fail("HOME is not set.");
  return std::filesystem::path(home) / ".local" / "share" / kAppIdentifier;
}

}  // namespace tt::fw
