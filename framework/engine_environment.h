#pragma once
// Settings of the application's own web engine, passed to its web processes through the
// environment, and the environment of the programs the application starts, which is the user's
// own: without the settings the application added.

#include <string>
#include <vector>

namespace tt::fw {

// Sets each engine setting the user has not set. Call once, on the main thread, before the first
// web view and before any other thread reads the environment.
void tune_web_engine();

// The names tune_web_engine() set itself.
const std::vector<std::string>& engine_settings_added();

// The current environment without the settings the application added, as "NAME=value" texts.
std::vector<std::string> launch_environment();

// The same as the null-terminated array that spawn and exec take; it points into `texts`.
std::vector<char*> environment_pointers(std::vector<std::string>& texts);

}  // namespace tt::fw
