#pragma once
// The application-data folder, computed from HOME alone so the host process finds the same store.

#include <filesystem>

#include "core/result.h"

namespace tt::fw {

inline constexpr const char* kAppIdentifier = "ai.morvik.tovarin.time";

// $HOME/.local/share/ai.morvik.tovarin.time; fails when HOME is unset or empty.
Result<std::filesystem::path> app_data_dir_from_home();

// Creates the folder with mode 0700 (missing parents as usual), or takes group and other access
// from an existing folder this user owns; fails when the path is not a folder.
Status make_private_folder(const std::filesystem::path& folder);

}  // namespace tt::fw
