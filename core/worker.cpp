#include "core/worker.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace tt {

Status spawn_detached(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error& error) {
    return fail(error.what());
  }
  return {};
}

void spawn_detached_or_abort(std::function<void()> body) {
  if (auto spawned = spawn_detached(std::move(body)); !spawned) {
    std::fprintf(stderr, "failed to spawn thread: %s\n", spawned.error().c_str());
    std::abort();
  }
}

}  // namespace tt
