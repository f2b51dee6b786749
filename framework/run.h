#pragma once
// Builds the application from its configuration and runs the event loop until it exits.

#include <functional>
#include <string>
#include <vector>

#include "framework/app.h"
#include "framework/config.h"
#include "framework/single_instance.h"

namespace tt::fw {

struct AppBuilder {
  Context context;
  std::vector<std::string> args;  // the full argument vector, program first
  bool automation = false;        // views controlled by WebKitWebDriver
  // Started once this launch is the running instance (a launch that hands over reports nothing),
  // and installed on the App before any window exists, so every page's errors reach it.
  std::function<std::shared_ptr<CrashReporter>()> start_crash_reporter;
  // The application's own commands; false for a name it does not know.
  std::function<bool(App&, Invoke&)> commands;
  std::function<void(App&, Window&, WindowEvent&)> window_events;
  // Runs once on the main loop after the configured windows exist; a failure ends the process.
  std::function<Status(App&)> setup;
  // The exit request, on the main loop, before the loop ends.
  std::function<void(App&)> exit_requested;
  // A second launch handed over its working directory and arguments.
  std::function<void(App&, const SecondLaunch&)> second_instance;
};

// Returns the process status. A second launch hands over to the running instance and returns 0.
int run(AppBuilder builder);

}  // namespace tt::fw
