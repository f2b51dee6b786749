#include "framework/accelerator.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <vector>

namespace tt::fw {

namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string trim(const std::string& text) {
  auto begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  auto end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// Cmd is the Super key here; CmdOrCtrl is Control.
const std::map<std::string, std::uint8_t>& modifier_names() {
  static const std::map<std::string, std::uint8_t> names = {
      {"alt", kAlt},          {"option", kAlt},           {"ctrl", kCtrl},
      {"control", kCtrl},     {"shift", kShift},          {"super", kSuper},
      {"cmd", kSuper},        {"command", kSuper},        {"cmdorctrl", kCtrl},
      {"cmdorcontrol", kCtrl}, {"commandorctrl", kCtrl},   {"commandorcontrol", kCtrl},
  };
  return names;
}

// Lower-case name → W3C code.
std::map<std::string, std::string> build_key_names() {
  std::map<std::string, std::string> keys;
  auto add = [&keys](const std::string& code) { keys[lower(code)] = code; };
  for (char c = 'A'; c <= 'Z'; ++c) {
    add(std::string("Key") + c);
    keys[lower(std::string(1, c))] = std::string("Key") + c;
  }
  for (char d = '0'; d <= '9'; ++d) {
    add(std::string("Digit") + d);
    add(std::string("Numpad") + d);
    keys[std::string(1, d)] = std::string("Digit") + d;
    keys[std::string("num") + d] = std::string("Numpad") + d;
  }
  for (int f = 1; f <= 24; ++f) add("F" + std::to_string(f));
  const std::vector<std::pair<std::string, std::string>> punctuation = {
      {"`", "Backquote"}, {"\\", "Backslash"}, {"[", "BracketLeft"}, {"]", "BracketRight"},
      {",", "Comma"},     {"=", "Equal"},      {"-", "Minus"},       {".", "Period"},
      {"'", "Quote"},     {";", "Semicolon"},  {"/", "Slash"},
  };
  for (const auto& [character, code] : punctuation) {
    add(code);
    keys[character] = code;
  }
  for (const char* code :
       {"Backspace", "CapsLock", "Enter", "Space", "Tab", "Delete", "End", "Home", "Insert", "PageDown", "PageUp",
        "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "NumLock", "NumpadAdd", "NumpadDecimal", "NumpadDivide",
        "NumpadEnter", "NumpadEqual", "NumpadMultiply", "NumpadSubtract", "Escape", "PrintScreen", "ScrollLock",
        "Pause", "AudioVolumeDown", "AudioVolumeUp", "AudioVolumeMute", "MediaPlay", "MediaPause",
        "MediaPlayPause", "MediaStop", "MediaTrackNext", "MediaTrackPrevious"})
    add(code);
  keys["up"] = "ArrowUp";
  keys["down"] = "ArrowDown";
  keys["left"] = "ArrowLeft";
  keys["right"] = "ArrowRight";
  keys["esc"] = "Escape";
  return keys;
}

const std::map<std::string, std::string>& key_names() {
  static const auto keys = build_key_names();
  return keys;
}

std::map<std::string, std::string> build_xkb_names() {
  std::map<std::string, std::string> names;
  auto row = [&names](const char* codes[], int count, char letter, int first) {
    for (int i = 0; i < count; ++i) {
      char name[5];
      std::snprintf(name, sizeof name, "A%c%02d", letter, first + i);
      names[codes[i]] = name;
    }
  };
  const char* e[] = {"Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8", "Digit9",
                     "Digit0", "Minus", "Equal"};
  const char* d[] = {"KeyQ", "KeyW", "KeyE", "KeyR", "KeyT", "KeyY", "KeyU", "KeyI", "KeyO", "KeyP",
                     "BracketLeft", "BracketRight"};
  const char* c[] = {"KeyA", "KeyS", "KeyD", "KeyF", "KeyG", "KeyH", "KeyJ", "KeyK", "KeyL", "Semicolon", "Quote"};
  const char* b[] = {"KeyZ", "KeyX", "KeyC", "KeyV", "KeyB", "KeyN", "KeyM", "Comma", "Period", "Slash"};
  row(e, 12, 'E', 1);
  row(d, 12, 'D', 1);
  row(c, 11, 'C', 1);
  row(b, 10, 'B', 1);
  for (int f = 1; f <= 24; ++f) {
    char name[5];
    std::snprintf(name, sizeof name, "FK%02d", f);
    names["F" + std::to_string(f)] = name;
  }
  for (int n = 0; n <= 9; ++n) names["Numpad" + std::to_string(n)] = "KP" + std::to_string(n);
  const std::pair<const char*, const char*> fixed[] = {
      {"Backquote", "TLDE"}, {"Backslash", "BKSL"}, {"Backspace", "BKSP"}, {"Tab", "TAB"}, {"CapsLock", "CAPS"},
      {"Enter", "RTRN"}, {"Space", "SPCE"}, {"Escape", "ESC"}, {"Insert", "INS"}, {"Delete", "DELE"},
      {"Home", "HOME"}, {"End", "END"}, {"PageUp", "PGUP"}, {"PageDown", "PGDN"}, {"ArrowUp", "UP"},
      {"ArrowDown", "DOWN"}, {"ArrowLeft", "LEFT"}, {"ArrowRight", "RGHT"}, {"PrintScreen", "PRSC"},
      {"ScrollLock", "SCLK"}, {"Pause", "PAUS"}, {"NumLock", "NMLK"}, {"NumpadAdd", "KPAD"},
      {"NumpadSubtract", "KPSU"}, {"NumpadMultiply", "KPMU"}, {"NumpadDivide", "KPDV"}, {"NumpadDecimal", "KPDL"},
      {"NumpadEnter", "KPEN"}, {"NumpadEqual", "KPEQ"},
  };
  for (const auto& [code, name] : fixed) names[code] = name;
  return names;
}

}  // namespace

std::optional<std::string> xkb_key_name(const std::string& code) {
  static const auto names = build_xkb_names();
  auto it = names.find(code);
  if (it == names.end()) return std::nullopt;
  return it->second;
}

Result<Accelerator> parse_accelerator(const std::string& text) {
  std::vector<std::string> tokens;
  std::size_t start = 0;
  for (;;) {
    auto plus = text.find('+', start);
    tokens.push_back(trim(text.substr(start, plus == std::string::npos ? std::string::npos : plus - start)));
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  Accelerator accelerator;
  bool have_key = false;
  for (const auto& token : tokens) {
    if (token.empty()) return fail("Couldn't parse the shortcut \"" + text + "\": empty token.");
    if (have_key) return fail("Couldn't parse the shortcut \"" + text + "\": the key must come last.");
    auto name = lower(token);
    if (auto modifier = modifier_names().find(name); modifier != modifier_names().end()) {
      accelerator.modifiers |= modifier->second;
      continue;
    }
    auto key = key_names().find(name);
    if (key == key_names().end())
      return fail("Couldn't parse the shortcut \"" + text + "\": unknown key \"" + token + "\".");
    accelerator.code = key->second;
    have_key = true;
  }
  if (!have_key) return fail("Couldn't parse the shortcut \"" + text + "\": no key.");
  return accelerator;
}

}  // namespace tt::fw
