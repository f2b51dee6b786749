#pragma once
// Native menus and the tray (status) icon. Menu and tray events arrive on the main loop.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/geometry.h"
#include "core/result.h"

namespace tt::fw {

// Straight (not premultiplied) RGBA pixels, row after row.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

enum class MenuItemKind { Plain, Check, Separator };

struct MenuItemSpec {
  std::string id;
  std::string text;
  MenuItemKind kind = MenuItemKind::Plain;
  bool enabled = true;
  bool checked = false;
};

class MenuItem {
 public:
  virtual ~MenuItem() = default;
  virtual std::string id() const = 0;
  virtual Status set_enabled(bool enabled) = 0;
  virtual Result<bool> is_enabled() const = 0;
  virtual Status set_checked(bool checked) = 0;
  virtual Result<bool> is_checked() const = 0;
};

class Menu {
 public:
  virtual ~Menu() = default;
  // The item with `id`, or null.
  virtual std::shared_ptr<MenuItem> item(const std::string& id) const = 0;
  virtual std::vector<std::shared_ptr<MenuItem>> items() const = 0;
};

enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Down, Up };
enum class TrayEventKind { Click, DoubleClick, Enter, Move, Leave };

// Where a click fell inside the shown title image, in that image's pixels, and the width the
// host shows it at (pixels of the same image), when the host tells the icon's rectangle.
struct TitleHit {
  double x = 0;
  double shown_width = 0;
};

// `x`, `y` is the pointer's screen point in physical pixels.
struct TrayEvent {
  TrayEventKind kind = TrayEventKind::Click;
  MouseButton button = MouseButton::Left;
  ButtonState state = ButtonState::Up;
  double x = 0;
  double y = 0;
  std::optional<TitleHit> title_hit;
};

// How the panel draws: its font (a Pango font description), whether its theme is dark, and the
// device scale the title image is drawn at.
struct TrayStyle {
  std::string font = "Sans 10";
  bool dark = false;
  int scale = 1;
  bool operator==(const TrayStyle&) const = default;
};

struct TrayOptions {
  std::string id;
  std::vector<std::uint8_t> icon_png;
  bool icon_is_template = false;
  std::string tooltip;
  bool menu_on_left_click = true;
};

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  virtual std::string id() const = 0;
  virtual Status set_icon_png(const std::vector<std::uint8_t>& png, bool is_template) = 0;
  // The title shown beside the icon: as text, and as a drawn image that replaces the text where
  // the host shows images (pass an empty image to drop it).
  virtual Status set_title(const std::string& title) = 0;
  virtual Status set_title_image(const Image& image) = 0;
  virtual Status set_tooltip(const std::string& tooltip) = 0;
  // Attaches `menu` (null detaches it); the host then opens it on its own.
  virtual Status set_menu(std::shared_ptr<Menu> menu) = 0;
  virtual Status set_menu_on_left_click(bool enabled) = 0;
  // Pops the attached menu up at a screen point (physical); returns when it is on screen.
  virtual Status popup_menu(Position at) = 0;
  // The icon's rectangle on screen (physical) when the host tells it.
  virtual Result<std::optional<Rect>> rect() const = 0;
  virtual TrayStyle style() const = 0;
};

using MenuEventHandler = std::function<void(const std::string& item_id)>;
using TrayEventHandler = std::function<void(TrayIcon& tray, const TrayEvent& event)>;

}  // namespace tt::fw
