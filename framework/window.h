#pragma once
// Windows by label, each hosting one web view that shows a page of the application's own assets.
// Every query and operation may fail; failures carry a text and are never thrown.

#include <memory>
#include <optional>
#include <string>

#include "framework/geometry.h"
#include "core/result.h"

namespace tt::fw {

enum class TitleBarStyle { Visible, Overlay };

// Creation options; sizes are logical pixels. Defaults are the framework's defaults.
struct WindowOptions {
  std::string label;
  std::string page = "index.html";  // relative to the asset root, query allowed
  std::string title;
  LogicalSize inner_size{800, 600};
  std::optional<LogicalSize> min_inner_size;
  std::optional<LogicalSize> max_inner_size;
  bool center = false;
  bool visible = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool transparent = false;
  bool shadow = true;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool skip_taskbar = false;
  bool focus_on_show = true;
  bool focusable = true;
  bool accept_first_mouse = false;
  bool hidden_title = false;
  TitleBarStyle title_bar_style = TitleBarStyle::Visible;
  bool background_throttling = true;  // false: the page's timers keep their pace while hidden
  bool file_drop = true;
};

enum class Theme { Light, Dark };

enum class WindowEventKind { Resized, Moved, CloseRequested, Focused, Unfocused, ThemeChanged, Destroyed };

// One window event. Resized carries `size` (outer, physical), Moved `position` (outer, physical),
// ThemeChanged `theme`. A CloseRequested handler may set `prevent_close`; the window then stays.
struct WindowEvent {
  WindowEventKind kind = WindowEventKind::Resized;
  Size size{};
  Position position{};
  Theme theme = Theme::Light;
  bool prevent_close = false;
};

class Window {
 public:
  virtual ~Window() = default;

  virtual std::string label() const = 0;

  virtual Status show() = 0;
  virtual Status hide() = 0;
  // Gives a shown window the focus; a hidden window is left hidden.
  virtual Status set_focus() = 0;
  // Closes and destroys the window (no CloseRequested event).
  virtual Status close() = 0;

  virtual Result<bool> is_visible() const = 0;
  virtual Result<bool> is_focused() const = 0;
  virtual Result<bool> is_minimized() const = 0;
  virtual Result<double> scale_factor() const = 0;
  virtual Result<Position> outer_position() const = 0;
  virtual Result<Position> inner_position() const = 0;
  virtual Result<Size> outer_size() const = 0;
  virtual Result<Size> inner_size() const = 0;
  // The monitor that holds most of the window, if any.
  virtual Result<std::optional<Monitor>> current_monitor() const = 0;

  virtual Status set_position(Position outer) = 0;
  virtual Status set_size(Size inner) = 0;
  virtual Status set_logical_size(LogicalSize inner) = 0;
  // Position and outer size in one step.
  virtual Status set_frame(Rect outer) = 0;
  virtual Status set_title(const std::string& title) = 0;
  virtual Status set_skip_taskbar(bool skip) = 0;
  // Title bar and frame on or off; a framed window gets close and minimise buttons.
  virtual Status set_decorations(bool decorated) = 0;
  // Makes `child` a child window kept above this one and moving with it; the user cannot move it.
  virtual Status attach_child(Window& child) = 0;
  // Hands the held primary button to the window manager, which moves the window with the pointer.
  virtual Status start_dragging() = 0;
};

}  // namespace tt::fw
