#include "src/lib/desktop.h"

namespace tt::app {

int run_desktop(int, char**) { return 0; }

}  // namespace tt::app
