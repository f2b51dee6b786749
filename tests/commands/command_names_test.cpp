#include "src/commands/command_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tt::commands {
namespace {

TEST(CommandNames, EveryNameMatchesItsOwnCommandOnce) {
  std::set<std::string_view> seen;
  for (std::size_t i = 0; i < kCommandNames.size(); ++i) {
    const auto name = kCommandNames[i];
    EXPECT_TRUE(seen.insert(name).second) << name;
    EXPECT_GE(name.size(), 6u);
    EXPECT_LE(name.size(), 33u);
    auto matched = match_command(name);
    ASSERT_TRUE(matched.has_value()) << name;
    EXPECT_EQ(static_cast<std::size_t>(*matched), i) << name;
  }
  EXPECT_EQ(seen.size(), 80u);
}

TEST(CommandNames, OnlyTheWholeExactNameMatches) {
  for (const char* name : {"Entry_save", "ENTRY_SAVE", "entry_save ", " entry_save", "entry", "entry_sav",
                           "entry_savee", "", "entry-save", "activity_open_permission_settingsX"}) {
    EXPECT_FALSE(match_command(name).has_value()) << '"' << name << '"';
  }
  // A name carrying a NUL byte after a valid name is not that name.
  EXPECT_FALSE(match_command(std::string_view("notify\0", 7)).has_value());
}

TEST(CommandNames, OnlyTheFourSignInCallsAnswerFromATask) {
  std::set<std::string_view> async;
  for (std::size_t i = 0; i < kCommandNames.size(); ++i)
    if (is_async(static_cast<Command>(i))) async.insert(kCommandNames[i]);
  EXPECT_EQ(async, (std::set<std::string_view>{"oauth_login", "oauth_refresh", "oauth_userinfo", "oauth_sign_out"}));
}

}  // namespace
}  // namespace tt::commands
