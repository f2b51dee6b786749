#include "src/commands/command_names.h"

#include <cstdint>
#include <cstring>

namespace tt::commands {
namespace {

constexpr std::size_t kLongestName = 33;

// Commands grouped by name length, built at compile time: matching is a jump on the length
// followed by fixed-width comparisons of the few names of that length.
struct LengthIndex {
  std::array<std::array<std::uint8_t, kCommandNames.size()>, kLongestName + 1> by_length{};
  std::array<std::uint8_t, kLongestName + 1> count{};
};

constexpr LengthIndex build_index() {
  LengthIndex index;
  for (std::size_t i = 0; i < kCommandNames.size(); ++i) {
    const std::size_t length = kCommandNames[i].size();
    index.by_length[length][index.count[length]++] = static_cast<std::uint8_t>(i);
  }
  return index;
}

constexpr std::size_t longest_name() {
  std::size_t longest = 0;
  for (auto name : kCommandNames) longest = name.size() > longest ? name.size() : longest;
  return longest;
}
static_assert(longest_name() == kLongestName);

constexpr bool every_name_given() {
  for (auto name : kCommandNames)
    if (name.empty()) return false;
  return true;
}
static_assert(every_name_given(), "the command list and kCommandNames differ in length");

constexpr LengthIndex kIndex = build_index();

}  // namespace

std::optional<Command> match_command(std::string_view name) {
  const std::size_t length = name.size();
  if (length > kLongestName) return std::nullopt;
  for (std::uint8_t k = 0; k < kIndex.count[length]; ++k) {
    const std::uint8_t i = kIndex.by_length[length][k];
    if (std::memcmp(kCommandNames[i].data(), name.data(), length) == 0) return static_cast<Command>(i);
  }
  return std::nullopt;
}

bool is_async(Command command) {
  return command == Command::oauth_login || command == Command::oauth_refresh ||
         command == Command::oauth_userinfo || command == Command::oauth_sign_out;
}

}  // namespace tt::commands
