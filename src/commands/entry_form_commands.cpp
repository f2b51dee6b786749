#include "src/commands/entry_form_commands.h"

#include <chrono>
#include <iostream>
#include <utility>

#include "src/placement/placement.h"
#include "src/shell/deep_links.h"
#include "src/shell/popover_placement.h"
#include "src/shell/state.h"

namespace tt::commands {

using namespace tt::shell;
namespace {

void show_beside_main(fw::App& app, fw::Window& main, fw::Window& entry) {
  position_entry(app);
  attach_entry(main, entry);
  (void)entry.show();
  (void)entry.set_focus();
}

}  // namespace

fw::WindowOptions entry_window_options() {
  fw::WindowOptions o;
  o.label = "entry";
  o.page = "index.html?window=entry";
  o.title = "New Time Entry";
  o.resizable = false;
  o.visible = false;
  o.transparent = true;
  o.decorations = false;
  o.shadow = false;
  return o;
}

void show_entry_form(fw::App& app, const std::string& payload) {
  auto main = app.window("main");
  if (!main) return;
  if (auto kept = app.state<EntryPayload>())
    (void)kept->payload.with([&](std::optional<std::string>& p) { p = payload; });
  if (auto entry = app.window("entry")) {
    show_beside_main(app, *main, *entry);
    (void)app.emit("entry:open", nullptr);
    return;
  }
  auto created = app.create_window(entry_window_options());
  if (!created) {
    std::cerr << "could not open the entry form window: " << created.error() << '\n';
    return;
  }
  show_beside_main(app, *main, **created);
}

void hide_entry_form(fw::App& app) {
  if (auto kept = app.state<EntryPayload>())
    (void)kept->payload.with([](std::optional<std::string>& p) { p.reset(); });
  if (auto entry = app.window("entry")) (void)entry->hide();
  if (auto main = app.window("main")) (void)main->set_focus();
  release_waiting_link(app);
}

std::optional<std::string> entry_form_payload(fw::App& app) {
  auto kept = app.state<EntryPayload>();
  if (!kept) return std::nullopt;
  return kept->payload.with([](std::optional<std::string>& p) { return p; }).value_or(std::nullopt);
}

std::optional<std::string> take_entry_link(fw::App& app) {
  auto pending = app.state<PendingLink>();
  if (!pending) return std::nullopt;
  return pending->link.with([](std::optional<std::string>& l) { return std::exchange(l, {}); })
      .value_or(std::nullopt);
}

int set_form_open(fw::App& app, bool open) {
  auto main = app.window("main");
  if (!main) return kFormGutter;
  const double scale = main->scale_factor().value_or(1.0);
  auto gutter = app.state<FormGutter>();
  if (!gutter || gutter->value.exchange(open) == open) return kFormGutter;

  auto size = main->outer_size();
  auto position = main->outer_position();
  if (!size || !position) return kFormGutter;

  const auto width = placement::form_resized_width(open, scale, size->width);
  const auto anchor = tray_anchor(app, width, size->height, true, placement::gutter_px(open, scale), scale);
  const bool is_detached = app.state<DetachState>() && app.state<DetachState>()->value.load();
  const auto resize = placement::form_resize(open, scale, size->width, position->x, position->y, is_detached, anchor);

  if (auto guard = app.state<ResizeGuard>())
    (void)guard->last_change.with([](std::optional<Instant>& at) { at = std::chrono::steady_clock::now(); });

  if (auto own = app.state<OwnChanges>())
    own->size.with([&](std::optional<fw::Size>& s) { s = fw::Size{resize.width, size->height}; });
  // One step: the new frame keeps the height and moves by the shift.
  const fw::Rect frame{{placement::to_position(position->x + resize.shift_x),
                        placement::to_position(position->y + resize.shift_y)},
                       {resize.width, size->height}};
  if (!main->set_frame(frame)) {
    (void)main->set_size({resize.width, size->height});
    if (auto now_at = main->outer_position())
      (void)main->set_position({placement::to_position(now_at->x + resize.shift_x),
                                placement::to_position(now_at->y + resize.shift_y)});
  }
  if (resize.anchored) emit_anchor_x(app, resize.width, scale, anchor->icon_x, anchor->x);
  return kFormGutter;
}

int form_gutter() { return kFormGutter; }

}  // namespace tt::commands
