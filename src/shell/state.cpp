#include "src/shell/state.h"

namespace tt::shell {

void register_window_states(fw::App& app) {
  app.manage(std::make_shared<DetachState>());
  app.manage(std::make_shared<ResizeGuard>());
  app.manage(std::make_shared<BlurHide>());
  app.manage(std::make_shared<SnapPending>());
  app.manage(std::make_shared<FormGutter>());
  app.manage(std::make_shared<EntryPayload>());
  app.manage(std::make_shared<PendingLink>());
}

void register_shell_states(fw::App& app) {
  app.manage(std::make_shared<Sliding>());
  app.manage(std::make_shared<NotifyGliding>());
  app.manage(std::make_shared<ClickPoint>());
  app.manage(std::make_shared<PendingGoto>());
  app.manage(std::make_shared<Queue>());
  app.manage(std::make_shared<Waiting>());
  app.manage(std::make_shared<UpdateInstalled>());
  app.manage(std::make_shared<OwnChanges>());
}

}  // namespace tt::shell
