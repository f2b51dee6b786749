#include "src/shell/startup_values.h"

#include <gtest/gtest.h>

#include "src/db/settings.h"
#include "tests/db/temp_folder.h"

namespace tt::shell {
namespace {

using Text = std::optional<std::string>;

TEST(StartupValues, SavedSizeIsRestoredOnlyWhenBothArePositiveNumbers) {
  struct Case {
    Text width, height;
    std::optional<fw::LogicalSize> expected;
  };
  const Case cases[] = {
      {"410", "560", fw::LogicalSize{410, 560}},
      {"410.5", "+560", fw::LogicalSize{410.5, 560}},
      {"1e3", "2.5", fw::LogicalSize{1000, 2.5}},
      {"410", std::nullopt, std::nullopt},
      {std::nullopt, "560", std::nullopt},
      {"0", "560", std::nullopt},
      {"410", "-1", std::nullopt},
      {"abc", "560", std::nullopt},
      {"", "560", std::nullopt},
      {"410px", "560", std::nullopt},
      {" 410", "560", std::nullopt},
      {"inf", "560", std::nullopt},
      {"nan", "560", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width.value_or("<absent>") + " x " + c.height.value_or("<absent>"));
    EXPECT_EQ(saved_window_size(c.width, c.height), c.expected);
  }
}

bool nobody() { return false; }
bool somebody() { return true; }

TEST(StartupValues, EmptyStoreGivesTheDefaults) {
  db::testing::TempFolder folder;
  auto connection = db::open(folder / "time.sqlite");
  ASSERT_TRUE(connection.ok()) << connection.error();
  auto values = read_startup_values(*connection, nobody);
  ASSERT_TRUE(values.ok()) << values.error();
  EXPECT_EQ(values->hotkey, "Ctrl+Alt+T");
  EXPECT_EQ(values->show_hotkey, "CmdOrCtrl+Shift+E");
  EXPECT_FALSE(values->signed_in);
  EXPECT_FALSE(values->onboarded);
  EXPECT_FALSE(values->dock_icon);
  EXPECT_FALSE(values->window_size.has_value());
}

TEST(StartupValues, StoredValuesAreUsedUnchangedAndOnlyOneMeansOn) {
  db::testing::TempFolder folder;
  auto connection = db::open(folder / "time.sqlite");
  ASSERT_TRUE(connection.ok()) << connection.error();
  for (const char* dock : {"0", "true", "11", "1"}) {
    ASSERT_TRUE(db::meta_set(*connection, db::settings::kHotkey, "").ok());
    ASSERT_TRUE(db::meta_set(*connection, db::settings::kShowHotkey, "not an accelerator").ok());
    ASSERT_TRUE(db::meta_set(*connection, db::settings::kOnboardingDone, dock).ok());
    ASSERT_TRUE(db::meta_set(*connection, db::settings::kDockIcon, dock).ok());
    ASSERT_TRUE(db::meta_set(*connection, db::settings::kWindowW, "410").ok());
    ASSERT_TRUE(db::meta_set(*connection, db::settings::kWindowH, "600").ok());
    auto values = read_startup_values(*connection, somebody);
    ASSERT_TRUE(values.ok()) << values.error();
    SCOPED_TRACE(dock);
    EXPECT_EQ(values->hotkey, "");
    EXPECT_EQ(values->show_hotkey, "not an accelerator");
    EXPECT_TRUE(values->signed_in);
    EXPECT_EQ(values->onboarded, std::string(dock) == "1");
    EXPECT_EQ(values->dock_icon, std::string(dock) == "1");
    EXPECT_EQ(values->window_size, (fw::LogicalSize{410, 600}));
  }
}

TEST(StartupValues, AFailedReadAnswersTheStoresMessage) {
  db::testing::TempFolder folder;
  auto connection = db::open(folder / "time.sqlite");
  ASSERT_TRUE(connection.ok()) << connection.error();
  ASSERT_TRUE(connection->exec("DROP TABLE meta").ok());
  auto values = read_startup_values(*connection, nobody);
  ASSERT_FALSE(values.ok());
  EXPECT_NE(values.error().find("no such table: meta"), std::string::npos) << values.error();
}

}  // namespace
}  // namespace tt::shell
