#include "framework/engine_environment.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace tt::fw {
namespace {

struct Setting {
  const char* name;
  const char* value;
};

// WebKit's monitor of the machine's free memory wakes the UI process every few seconds for the
// whole run (each web process still watches its own footprint). The script engine's parallel
// marking starts helper threads for every collection; on pages this small one marker does the
// work for less. Its compilers keep compiling the code that runs once a second as it grows hot,
// for tens of minutes: the web process's memory grows with them, and the interpreter runs these
// pages' short work for no more CPU time than the compiled code.
constexpr Setting kEngineSettings[] = {
    {"WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1"},
    {"JSC_numberOfGCMarkers", "1"},
    {"JSC_useJIT", "0"},
};

std::vector<std::string>& added() {
  static std::vector<std::string> names;
  return names;
}

}  // namespace

void tune_web_engine() {
  for (const auto& setting : kEngineSettings) {
    if (std::getenv(setting.name)) continue;
    ::setenv(setting.name, setting.value, 0);
    added().emplace_back(setting.name);
  }
}

const std::vector<std::string>& engine_settings_added() { return added(); }

std::vector<std::string> launch_environment() {
  std::vector<std::string> texts;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text(*entry);
    const auto name = text.substr(0, text.find('='));
    if (std::find(added().begin(), added().end(), name) != added().end()) continue;
    texts.emplace_back(text);
  }
  return texts;
}

std::vector<char*> environment_pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace tt::fw
