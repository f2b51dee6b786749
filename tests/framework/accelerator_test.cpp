/*
 * Checks the two steps from a shortcut text to a physical key. parse_accelerator turns the text
 * into a set of modifier bits and one key code, and xkb_key_name turns that code into the XKB name
 * of the key's position. The last test chains them, so a key the parser accepts but the name table
 * lacks shows up there.
 */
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
  // Case and spaces around the parts do not matter, and a short key name gives the same code as
  // the long one: T and KeyT both become KeyT. Names such as CmdOrCtrl mean Ctrl here, while plain
  // Cmd means Super. Modifiers are collected as bits, so naming one twice changes nothing, and a
  // key may stand without any.
  const Case cases[] = {
      {"Ctrl+Alt+T", kCtrl | kAlt, "KeyT"},
      {" ctrl + alt + t ", kCtrl | kAlt, "KeyT"},
      {"CmdOrCtrl+Shift+E", kCtrl | kShift, "KeyE"},
      {"Cmd+Shift+KeyE", kSuper | kShift, "KeyE"},
      {"command+t", kSuper, "KeyT"},
      {"Cmd+Ctrl+Alt+Shift+Digit5", kSuper | kCtrl | kAlt | kShift, "Digit5"},
      {"CmdOrControl+Super+CommandOrCtrl+K", kCtrl | kSuper, "KeyK"},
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
    // Stops at the first text that fails, because the lines below dereference parsed.
    ASSERT_TRUE(parsed) << c.text << ": " << parsed.error();
    EXPECT_EQ(parsed->modifiers, c.modifiers) << c.text;
    EXPECT_EQ(parsed->code, c.code) << c.text;
  }
}

TEST(Accelerator, RejectsMalformedTexts) {
  // The key must come last and there must be exactly one. That rules out an empty part, a key
  // before its modifier, modifiers alone and a second key. Function keys end at F24.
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

namespace tt::fw {
namespace {

// XKB names a key by row and column, not by the letter printed on it: T is the fifth key of the
// row that starts with Q at AD01, hence AD05.
TEST(XkbKeyName, EveryKeyWithAFixedPlaceHasItsPhysicalName) {
  const std::pair<const char*, const char*> cases[] = {
      {"KeyT", "AD05"}, {"KeyE", "AD03"}, {"KeyQ", "AD01"}, {"KeyA", "AC01"}, {"KeyZ", "AB01"}, {"KeyM", "AB07"},
      {"Digit1", "AE01"}, {"Digit0", "AE10"}, {"Minus", "AE11"}, {"Equal", "AE12"}, {"BracketLeft", "AD11"},
      {"Quote", "AC11"}, {"Slash", "AB10"}, {"Backquote", "TLDE"}, {"Space", "SPCE"}, {"F1", "FK01"},
      {"F24", "FK24"}, {"Numpad7", "KP7"}, {"NumpadEnter", "KPEN"}, {"ArrowRight", "RGHT"}, {"Escape", "ESC"},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(xkb_key_name(code), std::optional<std::string>(name)) << code;
  EXPECT_EQ(xkb_key_name("MediaPlayPause"), std::nullopt);
  // The lookup takes the exact codes the parser produces, not text as a user types it.
  EXPECT_EQ(xkb_key_name("keyt"), std::nullopt);
  // Every key the grammar accepts either has a place or is a media key.
  for (const char* text : {"A", "Z", "0", "9", "`", "\\", "[", "]", ",", "=", "-", ".", "'", ";", "/", "Up", "Down",
                           "Left", "Right", "Esc", "Num0", "Num9", "Backspace", "CapsLock", "Enter", "Tab", "Delete",
                           "End", "Home", "Insert", "PageDown", "PageUp", "NumLock", "NumpadAdd", "NumpadDecimal",
                           "NumpadDivide", "NumpadEqual", "NumpadMultiply", "NumpadSubtract", "PrintScreen",
                           "ScrollLock", "Pause"}) {
    // The texts go through the parser first because xkb_key_name knows only full codes: "A" has to
    // become KeyA before it can be found.
    auto parsed = parse_accelerator(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_TRUE(xkb_key_name(parsed->code)) << text;
  }
}

}  // namespace
}  // namespace tt::fw
