#pragma once
// The local-file protocol: pages address files as "asset://localhost/" + the percent-encoded
// absolute path; only files below the scope's folder are served.

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"

namespace tt::fw {

inline constexpr const char* kForbidden = "Forbidden.";

// "$APPDATA/shots/**" → <app data>/shots: the folder whose files (at any depth) are in scope.
Result<std::filesystem::path> scope_folder(const std::string& pattern, const std::filesystem::path& app_data);

// The absolute path a request's URI path ("/%2Fhome%2F…") names.
Result<std::filesystem::path> local_file_path(const std::string& uri_path);

// The canonical file when `requested` lies below one of `folders` after resolving symlinks; a
// path with "..", a relative path, a missing file or a symlink out of the folder is forbidden.
Result<std::filesystem::path> resolve_in_scope(const std::vector<std::filesystem::path>& folders,
                                               const std::filesystem::path& requested);

}  // namespace tt::fw
