#pragma once

namespace tt {

// Runs the desktop application until its event loop exits; returns the process status.
int run_desktop(int argc, char** argv);

}  // namespace tt
