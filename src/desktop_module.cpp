// Entry point of the desktop module that main loads when no browser started the host.
#include "src/desktop.h"

extern "C" __attribute__((visibility("default"))) int tovarin_run_desktop(int argc, char** argv) {
  return tt::run_desktop(argc, argv);
}
