#include "src/lib/settings_goto.h"

#include "src/lib/session_windows.h"

namespace tt::app {

void go_to(fw::App& app, const Goto& target) {
  if (auto slot = app.state<PendingGoto>()) slot->go_to.with([&](std::optional<Goto>& kept) { kept = target; });
  show_settings(app);
  (void)app.emit("settings-goto", fw::Json(to_json(target)));
}

std::optional<Goto> take_settings_goto(PendingGoto& slot) {
  auto taken = slot.go_to.with([](std::optional<Goto>& kept) { return std::exchange(kept, std::nullopt); });
  return taken ? *taken : std::nullopt;
}

}  // namespace tt::app
