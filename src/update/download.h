#pragma once
// Downloads an update into a file with libcurl, reporting progress as the feed’s events: "Started"
// with the content length when known, "Progress" with the bytes since the last report (at most
// every 50 ms, so the chunks add up to the file), "Finished". Blocking; any thread but the main one.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace tt::update {

struct DownloadEvent {
  enum Kind { Started, Progress, Finished } kind;
  std::optional<std::uint64_t> content_length;  // Started
  std::uint64_t chunk_length = 0;               // Progress
};

struct DownloadRequest {
  std::string url;
  std::vector<std::string> headers;
  std::uint64_t max_bytes = 512ull << 20;
};

Status download_file(const DownloadRequest& request, const std::filesystem::path& file,
                     const std::function<void(const DownloadEvent&)>& on_event);

}  // namespace tt::update
