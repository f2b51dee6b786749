#include <gtest/gtest.h>

#include "framework/accelerator.h"

namespace tt::fw {
namespace {

TEST(Accelerator, ParsesModifiersAndOneKey) {
  struct Case {
    const char* text;
    std::uint8_t modifiers;
    const char* code;
  };
  const Case cases[] = {
      {"Ctrl+Alt+T", kCtrl | kAlt, "KeyT"},
      {" ctrl + alt + t ", kCtrl | kAlt, "KeyT"},
      {"CmdOrCtrl+Shift+E", kCtrl | kShift, "KeyE"},
      {"Cmd+Shift+KeyE", kCtrl | kShift, "KeyE"},
      {"Cmd+Ctrl+Alt+Shift+Digit5", kCtrl | kAlt | kShift, "Digit5"},
      {"Super+F12", kSuper, "F12"},
      {"Option+Space", kAlt, "Space"},
      {"Shift+Shift+Up", kShift, "ArrowUp"},
      {"Control+Num7", kCtrl, "Numpad7"},
      {"Alt+/", kAlt, "Slash"},
      {"Ctrl+Esc", kCtrl, "Escape"},
      {"CommandOrControl+Backquote", kCtrl, "Backquote"},
      {"F24", 0, "F24"},
      {"Ctrl+MediaPlayPause", kCtrl, "MediaPlayPause"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_accelerator(c.text);
    ASSERT_TRUE(parsed) << c.text << ": " << parsed.error();
    EXPECT_EQ(parsed->modifiers, c.modifiers) << c.text;
    EXPECT_EQ(parsed->code, c.code) << c.text;
  }
}

TEST(Accelerator, RejectsMalformedTexts) {
  for (const char* text : {"", "+", "Ctrl++T", "Ctrl+T+", "T+Ctrl", "Ctrl+Alt", "Ctrl+Hyper+T", "Ctrl+KeyAA", "Ctrl+F25",
                           "Ctrl+T+U", "Ctrl+é"}) {
    auto parsed = parse_accelerator(text);
    EXPECT_FALSE(parsed) << text;
    if (!parsed) {
      EXPECT_NE(parsed.error().find("shortcut"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace tt::fw
