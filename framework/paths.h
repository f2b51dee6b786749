#pragma once
// The application-data folder, computed from HOME alone so the host process finds the same store.

#include <filesystem>

#include "core/result.h"

namespace tt::fw {

inline constexpr const char* kAppIdentifier = "ai.morvik.tovarin.time";

// $HOME/.local/share/ai.morvik.tovarin.time; fails when HOME is unset or empty.
Result<std::filesystem::path> app_data_dir_from_home();

}  // namespace tt::fw
