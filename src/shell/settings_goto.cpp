#include "src/shell/settings_goto.h"

#include "src/shell/session_windows.h"

namespace tt::shell {

void go_to(fw::App& app, const Goto& target) {
  if (auto slot = app.state<PendingGoto>()) slot->go_to.with([&](std::optional<Goto>& kept) { kept = target; });
  show_settings(app);
  (void)app.emit("settings-goto", to_json(target));
}

std::optional<Goto> take_settings_goto(PendingGoto& slot) {
  auto taken = slot.go_to.with([](std::optional<Goto>& kept) { return std::exchange(kept, std::nullopt); });
  return taken ? *taken : std::nullopt;
}

}  // namespace tt::shell
