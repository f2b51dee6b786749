#pragma once
// Detaching the popover `main` from the tray anchor and attaching it again: the state and its
// check mark, the window's frame, the worker that settles it once the mouse button is released,
// and the slide back onto the anchor.

#include "framework/app.h"

namespace tt::shell {

// `DetachState`, the taskbar presence, the tray item's check mark and "detached".
void apply_detached(fw::App& app, bool detached);
// A detached popover is a framed window, an attached one has no frame; "window-framed"; the
// entry form's inset follows.
void apply_window_chrome(fw::App& app, bool detached);
// Starts the settle worker unless it runs: once the primary button is up (or after 20 s) it
// frames the window for its state and, attached, slides it onto the anchor.
void settle_after_drag(fw::App& app);
// Slides `main` onto its anchor on the calling thread (160 to 280 ms).
void slide_to_anchor(fw::App& app);
// Marks now as a move of `main` the program made itself.
void mark_own_move(fw::App& app);
// Runs `slide_to_anchor` on a worker.
void return_to_anchor(fw::App& app);
// The tray's "Detach Window": toggles the state for someone signed in and onboarded.
void toggle_detached(fw::App& app);

}  // namespace tt::shell
