/*
 * Simulates a window by changing plain fields under one mutex instead of calling a window system.
 * Each operation and query first goes through record, which logs its name and decides whether it
 * fails; only then is the state touched or read. The test controls and observers at the end take
 * the same mutex but bypass record, so they neither appear in the log nor fail, even after the
 * window is closed.
 */
#include "framework/fake/fake_window.h"

#include <cmath>

namespace tt::fw::fake {

namespace {
// Rounds to the nearest pixel, halves away from zero: 333 at scale 1.5 is 499.5 and gives 500. The
// input must not be negative, as the result is unsigned.
std::uint32_t physical(double logical, double scale) { return static_cast<std::uint32_t>(std::lround(logical * scale)); }
}  // namespace

// The parameter is moved from first, so the later initializers read options_, which must stay
// declared before them. An inner size of 400 x 300 at scale 1.5 starts as 600 x 450 physical
// pixels.
FakeWindow::FakeWindow(WindowOptions options, double scale)
    : options_(std::move(options)),
      scale_(scale),
      visible_(options_.visible),
      decorated_(options_.decorations),
      skip_taskbar_(options_.skip_taskbar),
      title_(options_.title),
      size_{physical(options_.inner_size.width, scale), physical(options_.inner_size.height, scale)} {}

// The caller must hold mutex_. The name is logged before any check, so failed calls show up in
// calls() as well. A closed window outranks a failure chosen with make_fail, and a chosen failure
// stays in force for later calls.
Status FakeWindow::record(const std::string& operation) const {
  calls_.push_back(operation);
  if (closed_) return fail("the window is closed");
  auto it = failures_.find(operation);
  if (it != failures_.end()) return fail(it->second);
  return {};
}

std::string FakeWindow::label() const { return options_.label; }

// Expands in the method's own scope, so the lock lasts until the method returns and a failure
// leaves the method before its state changes.
#define TT_FAKE_OP(name)                 \
  std::lock_guard lock(mutex_);          \
  if (auto st = record(name); !st) return st;

Status FakeWindow::show() {
  TT_FAKE_OP("show");
  visible_ = true;
  return {};
}

Status FakeWindow::hide() {
  TT_FAKE_OP("hide");
  visible_ = false;
  // A hidden window cannot keep the focus; show() does not give it back.
  focused_ = false;
  return {};
}

Status FakeWindow::set_focus() {
  TT_FAKE_OP("set_focus");
  focused_ = true;
  return {};
}

Status FakeWindow::close() {
  TT_FAKE_OP("close");
  // From here on record refuses everything, so a second close() fails too.
  closed_ = true;
  visible_ = false;
  return {};
}

// The value is copied into the result while the lock is still held.
#define TT_FAKE_QUERY(name, expr)                          \
  std::lock_guard lock(mutex_);                            \
  if (auto st = record(name); !st) return st.failure(); \
  return expr;

Result<bool> FakeWindow::is_visible() const { TT_FAKE_QUERY("is_visible", visible_); }
Result<bool> FakeWindow::is_focused() const { TT_FAKE_QUERY("is_focused", focused_); }
Result<bool> FakeWindow::is_minimized() const { TT_FAKE_QUERY("is_minimized", minimized_); }
Result<double> FakeWindow::scale_factor() const { TT_FAKE_QUERY("scale_factor", scale_); }
Result<Position> FakeWindow::outer_position() const { TT_FAKE_QUERY("outer_position", position_); }
Result<Position> FakeWindow::inner_position() const { TT_FAKE_QUERY("inner_position", position_); }
Result<Size> FakeWindow::outer_size() const { TT_FAKE_QUERY("outer_size", size_); }
Result<Size> FakeWindow::inner_size() const { TT_FAKE_QUERY("inner_size", size_); }
Result<std::optional<Monitor>> FakeWindow::current_monitor() const { TT_FAKE_QUERY("current_monitor", monitor_); }

Status FakeWindow::set_position(Position outer) {
  TT_FAKE_OP("set_position");
  position_ = outer;
  // Repeated moves to the same place are kept, so the list counts moves, not distinct positions.
  positions_.push_back(outer);
  return {};
}

Status FakeWindow::set_size(Size inner) {
  TT_FAKE_OP("set_size");
  size_ = inner;
  return {};
}

Status FakeWindow::set_logical_size(LogicalSize inner) {
  TT_FAKE_OP("set_logical_size");
  // Uses the scale of this moment: 200 x 100 at 1.25 becomes 250 x 125.
  size_ = {physical(inner.width, scale_), physical(inner.height, scale_)};
  return {};
}

// Logged as one "set_frame"; a failure set for "set_position" or "set_size" does not affect it.
Status FakeWindow::set_frame(Rect outer) {
  TT_FAKE_OP("set_frame");
  position_ = outer.position;
  positions_.push_back(outer.position);
  size_ = outer.size;
  return {};
}

Status FakeWindow::set_title(const std::string& title) {
  TT_FAKE_OP("set_title");
  title_ = title;
  return {};
}

Status FakeWindow::set_skip_taskbar(bool skip) {
  TT_FAKE_OP("set_skip_taskbar");
  skip_taskbar_ = skip;
  return {};
}

Status FakeWindow::set_decorations(bool decorated) {
  TT_FAKE_OP("set_decorations");
  decorated_ = decorated;
  return {};
}

Status FakeWindow::attach_child(Window& child) {
  TT_FAKE_OP("attach_child");
  // Only the label is kept, so the child may be destroyed before this window.
  children_.push_back(child.label());
  return {};
}

Status FakeWindow::start_dragging() {
  TT_FAKE_OP("start_dragging");
  ++drags_;
  return {};
}

int FakeWindow::drags() const {
  std::lock_guard lock(mutex_);
  return drags_;
}

#undef TT_FAKE_OP
#undef TT_FAKE_QUERY

// The name must match the logged one exactly, or the failure never fires. A second call for the
// same name replaces the message.
void FakeWindow::make_fail(const std::string& operation, std::string message) {
  std::lock_guard lock(mutex_);
  failures_[operation] = std::move(message);
}

void FakeWindow::set_minimized(bool minimized) {
  std::lock_guard lock(mutex_);
  minimized_ = minimized;
}

void FakeWindow::set_monitor(std::optional<Monitor> monitor) {
  std::lock_guard lock(mutex_);
  monitor_ = std::move(monitor);
}

// Leaves size_ alone: 600 physical pixels stay 600, and only later logical sizes use the new
// scale.
void FakeWindow::set_scale(double scale) {
  std::lock_guard lock(mutex_);
  scale_ = scale;
}

std::vector<std::string> FakeWindow::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<Position> FakeWindow::positions() const {
  std::lock_guard lock(mutex_);
  return positions_;
}

bool FakeWindow::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

bool FakeWindow::decorated() const {
  std::lock_guard lock(mutex_);
  return decorated_;
}

bool FakeWindow::skip_taskbar() const {
  std::lock_guard lock(mutex_);
  return skip_taskbar_;
}

std::string FakeWindow::title() const {
  std::lock_guard lock(mutex_);
  return title_;
}

std::vector<std::string> FakeWindow::children() const {
  std::lock_guard lock(mutex_);
  return children_;
}

}  // namespace tt::fw::fake
