#pragma once
// Unpacks the update archive, a gzip-compressed tar of the application folder, dropping each
// entry's first path component. Entries with an absolute path or "..", links that point out of the
// folder, paths through a link, hard links, duplicates and anything but files, folders and symbolic
// links are refused. Any thread.

#include <filesystem>

#include "core/result.h"

namespace tt::update {

// `destination` must be an empty folder; on failure it may hold part of the archive.
Status unpack_archive(const std::filesystem::path& archive, const std::filesystem::path& destination);

}  // namespace tt::update
