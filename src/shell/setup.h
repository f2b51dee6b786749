#pragma once
// The start-up routine, run once on the main loop when the configured windows exist.

#include <functional>

#include "framework/app.h"
#include "platform/backends.h"
#include "core/result.h"

namespace tt::shell {

using StartBackground = std::function<void(fw::App&, const platform::Backends&)>;

// The sleep observer, the Safari observers, the browsers' host manifests rewritten, the activity
// sampler and the screenshot thread, in this order.
void start_background(fw::App& app, const platform::Backends& backends);

// Registers the platform's backends and the sign-in over their keychain, opens the store, reads the
// start-up values, registers the shared state in its fixed order, starts the workers and observers,
// builds the tray, opens the window the sign-in state calls for and registers the shortcuts. Fails
// with the cause when the store cannot be opened or read.
Status setup(fw::App& app, platform::Backends backends, const StartBackground& start = start_background);

// The event loop's exit request (the tray's quit, SIGTERM, SIGINT): the running primary timer
// stops when "setting:stop_on_quit" is "1".
void on_exit_request(fw::App& app);

}  // namespace tt::shell
