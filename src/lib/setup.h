#pragma once
// The start-up routine, run once on the main loop when the configured windows exist.

#include "framework/app.h"
#include "src/result.h"

namespace tt::app {

// Opens the store, reads the start-up values, registers the shared state in its fixed order, starts
// the workers and observers, builds the tray, opens the window the sign-in state calls for and
// registers the shortcuts. Fails with the cause when the store cannot be opened or read.
Status setup(fw::App& app);

}  // namespace tt::app
