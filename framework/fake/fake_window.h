#pragma once
// In-memory window: keeps its geometry and flags, records each operation, and fails a chosen one.

#include <mutex>
#include <map>
#include <set>
#include <vector>

#include "framework/window.h"

namespace tt::fw::fake {

class FakeWindow : public Window {
 public:
  explicit FakeWindow(WindowOptions options, double scale = 1);

  std::string label() const override;
  Status show() override;
  Status hide() override;
  Status set_focus() override;
  Status close() override;
  Result<bool> is_visible() const override;
  Result<bool> is_focused() const override;
  Result<bool> is_minimized() const override;
  Result<double> scale_factor() const override;
  Result<Position> outer_position() const override;
  Result<Position> inner_position() const override;
  Result<Size> outer_size() const override;
  Result<Size> inner_size() const override;
  Result<std::optional<Monitor>> current_monitor() const override;
  Status set_position(Position outer) override;
  Status set_size(Size inner) override;
  Status set_logical_size(LogicalSize inner) override;
  Status set_frame(Rect outer) override;
  Status set_title(const std::string& title) override;
  Status set_skip_taskbar(bool skip) override;
  Status set_decorations(bool decorated) override;
  Status attach_child(Window& child) override;
  Status start_dragging() override;

  // Test controls. Operation names are the method names ("show", "outer_size", …).
  void make_fail(const std::string& operation, std::string message = "window operation failed");
  void set_minimized(bool minimized);
  void set_monitor(std::optional<Monitor> monitor);
  void set_scale(double scale);
  // The operations that ran (successful or not), in order.
  std::vector<std::string> calls() const;
  // Every position the window was moved to, in order.
  std::vector<Position> positions() const;
  const WindowOptions& options() const { return options_; }
  bool closed() const;
  bool decorated() const;
  int drags() const;
  bool skip_taskbar() const;
  std::string title() const;
  std::vector<std::string> children() const;

 private:
  Status record(const std::string& operation) const;

  mutable std::mutex mutex_;
  WindowOptions options_;
  double scale_;
  bool visible_;
  bool focused_ = false;
  bool minimized_ = false;
  bool closed_ = false;
  bool decorated_;
  int drags_ = 0;
  bool skip_taskbar_;
  std::string title_;
  Position position_;
  std::vector<Position> positions_;
  Size size_;  // inner == outer in the fake
  std::optional<Monitor> monitor_;
  std::vector<std::string> children_;
  std::map<std::string, std::string> failures_;
  mutable std::vector<std::string> calls_;
};

}  // namespace tt::fw::fake
