#pragma once
// The web interface's files, Brotli-compressed into the executable by the build, with the hashes
// of the page's inline script and of the injected bridge script.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tt::fw {

struct Asset {
  std::string_view path;  // "/index.html", "/assets/index-abc123.js"
  std::string_view mime;
  const std::uint8_t* brotli = nullptr;
  std::size_t brotli_size = 0;
};

struct AssetTable {
  std::vector<Asset> files;
  std::vector<std::string> script_hashes;  // "'sha256-…'" sources for the policy
  std::string_view bridge_script;          // injected into every page at document start

  const Asset* find(std::string_view path) const;
};

// The table the build generated from web/dist.
const AssetTable& embedded_assets();

// Decompresses one asset.
Result<std::string> decompress(const Asset& asset);

}  // namespace tt::fw
