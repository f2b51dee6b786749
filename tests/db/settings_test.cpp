// Every native reader's rule for a setting's value, missing rows included.

#include <gtest/gtest.h>

#include <limits>

#include "src/db/settings.h"

namespace tt::db::settings {
namespace {

// Stands for a setting without a row, which the readers below must tell apart from a row holding
// an empty text.
const Value kMissing = std::nullopt;
Value v(const char* text) { return std::string(text); }

// The two readers lean opposite ways. is_on needs exactly "1", while suggest_notify_on is off only
// for exactly "0", so a missing or odd value such as "yes" reads as off for the first and on for
// the second.
TEST(Settings, SwitchesAreOnOnlyForExactlyOne) {
  struct Case {
    Value value;
    bool on;
    bool suggest_notify;
  };
  const Case cases[] = {
      {kMissing, false, true}, {v("1"), true, true},   {v("0"), false, false},
      {v(""), false, true},    {v("1 "), false, true}, {v(" 1"), false, true},
      {v("true"), false, true}, {v("11"), false, true}, {v("yes"), false, true},
  };
  for (const auto& c : cases) {
    const std::string shown = c.value ? "\"" + *c.value + "\"" : "missing";
    EXPECT_EQ(is_on(c.value), c.on) << shown;
    EXPECT_EQ(suggest_notify_on(c.value), c.suggest_notify) << shown;
  }
}

// The two shortcuts have different defaults, and a stored text comes back as it is.
TEST(Settings, HotkeysDefaultOnlyWhenMissing) {
  EXPECT_EQ(hotkey(kMissing), "Ctrl+Alt+T");
  EXPECT_EQ(show_hotkey(kMissing), "CmdOrCtrl+Shift+E");
  EXPECT_EQ(hotkey(v("Alt+Space")), "Alt+Space");
  EXPECT_EQ(show_hotkey(v("Super+E")), "Super+E");
}

// Case and trailing spaces count, so anything but the exact word leaves titles unrecorded.
TEST(Settings, TitlesOnlyForTheExactWord) {
  EXPECT_TRUE(records_titles(v("titles")));
  for (const auto& other : {kMissing, v("apps"), v("Titles"), v("titles "), v("")}) {
    EXPECT_FALSE(records_titles(other));
  }
}

// Leading zeros are still decimal, so "005" is 5. Both ends of the 64-bit range parse, and one
// step beyond either end gives no value instead of being clamped or wrapped.
TEST(Settings, IntegersAreASignAndDigitsOnly) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  };
  const Case cases[] = {
      {"5", 5},          {"+5", 5},        {"005", 5},         {"-3", -3},
      {"0", 0},          {"", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt},
      {" 5", std::nullopt}, {"5 ", std::nullopt}, {"1.5", std::nullopt}, {"ten", std::nullopt},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", std::nullopt}, {"-9223372036854775809", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_integer(c.text), c.value) << '"' << c.text << '"';
}

// Both readers answer 10 for a missing or unreadable value but differ on numbers below 1: "-4"
// gives the sampler its default of 10, while the screenshot reader raises it to 1. Sharing one
// helper between them would break one of the two.
TEST(Settings, MinutesForTheSamplerAndTheScreenshotThread) {
  struct Case {
    Value value;
    std::int64_t sampler;
    std::int64_t shots;
  };
  const Case cases[] = {
      {kMissing, 10, 10}, {v(""), 10, 10},  {v("abc"), 10, 10}, {v(" 5"), 10, 10},
      {v("2.5"), 10, 10}, {v("0"), 10, 1},  {v("-4"), 10, 1},   {v("1"), 1, 1},
      {v("+5"), 5, 5},    {v("240"), 240, 240},
  };
  for (const auto& c : cases) {
    const std::string shown = c.value ? "\"" + *c.value + "\"" : "missing";
    EXPECT_EQ(sampler_idle_minutes(c.value), c.sampler) << shown;
    EXPECT_EQ(shot_minutes(c.value), c.shots) << shown;
  }
}

// One missing, unreadable or non-positive side drops the whole size, so a caller never gets a
// width without a usable height.
TEST(Settings, PopoverSizeNeedsBothValuesAboveZero) {
  EXPECT_FALSE(window_size(v("410"), kMissing));
  EXPECT_FALSE(window_size(kMissing, v("600")));
  EXPECT_FALSE(window_size(v("0"), v("600")));
  EXPECT_FALSE(window_size(v("410"), v("-1")));
  EXPECT_FALSE(window_size(v("wide"), v("600")));
  auto size = window_size(v("410"), v("600"));
  // Has to stop the test on failure, since the next lines dereference size.
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 410);
  EXPECT_EQ(size->height, 600);
}

TEST(Settings, KeyAddsThePrefix) {
  EXPECT_EQ(key("idle_minutes"), "setting:idle_minutes");
  // Ties the ready-made constant to the function, so the two spellings of one key cannot drift
  // apart.
  EXPECT_EQ(key("idle_minutes"), kIdleMinutes);
}

}  // namespace
}  // namespace tt::db::settings
