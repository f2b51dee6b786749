#pragma once
// Opening the settings window at a tab (and a rule term): the hand-over the settings page takes.

#include <optional>

#include "framework/app.h"
#include "src/shell/bubble_records.h"
#include "src/shell/state.h"

namespace tt::shell {

// Keeps `go_to` in `PendingGoto`, shows the settings window and tells every window "settings-goto".
void go_to(fw::App& app, const Goto& go_to);

// Takes the pending hand-over out; none when there is none or its lock is broken.
std::optional<Goto> take_settings_goto(PendingGoto& slot);

}  // namespace tt::shell
