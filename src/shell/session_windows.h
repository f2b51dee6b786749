#pragma once
// The shell's own windows besides `main` and `notify`: sign-in (`welcome`), the first-run
// walkthrough (`getstarted`) and `settings`; and which of them the sign-in state calls for.

#include <optional>

#include "framework/app.h"

namespace tt::shell {

// A window of the shell's own, created on first use with the page "index.html?window=" + label.
struct AuxWindow {
  const char* label;
  const char* title;
  fw::LogicalSize size;
  std::optional<fw::LogicalSize> min_size;
  bool resizable;
  const char* failure_name;  // as the failure line names the window
};

// Shows and focuses the window when it exists; otherwise creates it centred and focuses it, or
// writes "could not open the <name> window: " + cause to standard error.
void open_or_bring_back(fw::App& app, const AuxWindow& spec);

// Each creates its window on first use, or shows and focuses the one that exists. A window that
// cannot be created writes one line to standard error.
void open_welcome(fw::App& app);
void open_get_started(fw::App& app);
void show_settings(fw::App& app);

// "setting:onboarding_done" is exactly "1"; a missing or broken store counts as done, a failed
// read as not done.
bool onboarding_is_done(fw::App& app);

// Signed in: the walkthrough while onboarding is not done, else the popover when `welcome` was
// open; `welcome` closed. Signed out: `main` hidden and `welcome` shown.
void apply_session_state(fw::App& app);

}  // namespace tt::shell
