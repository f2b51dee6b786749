#pragma once
// Semantic versions: parsing and precedence, with build metadata as the last tie-break. Pure.

#include <optional>
#include <string>
#include <vector>

namespace tt::update {

struct SemVer {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;    // pre-release identifiers
  std::vector<std::string> build;  // build metadata identifiers
};

std::optional<SemVer> parse_semver(const std::string& text);
// Negative, zero or positive as a is older than, equal to or newer than b.
int compare(const SemVer& a, const SemVer& b);

}  // namespace tt::update
