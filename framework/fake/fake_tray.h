#pragma once
// In-memory menus, tray icon and plugins for unit tests.

#include <map>
#include <mutex>
#include <vector>

#include "framework/plugins.h"
#include "framework/tray.h"

namespace tt::fw::fake {

class FakeMenuItem : public MenuItem {
 public:
  explicit FakeMenuItem(MenuItemSpec spec);
  std::string id() const override;
  Status set_enabled(bool enabled) override;
  Result<bool> is_enabled() const override;
  Status set_checked(bool checked) override;
  Result<bool> is_checked() const override;
  const MenuItemSpec& spec() const { return spec_; }

 private:
  // Mutable so that the const queries can lock it too.
  mutable std::mutex mutex_;
  // The item's whole state; there is no separate enabled or checked flag that could drift from it.
  MenuItemSpec spec_;
};

class FakeMenu : public Menu {
 public:
  explicit FakeMenu(const std::vector<MenuItemSpec>& items);
  std::shared_ptr<MenuItem> item(const std::string& id) const override;
  std::vector<std::shared_ptr<MenuItem>> items() const override;

 private:
  // Filled by the constructor and changed by no other method, so the menu itself needs no mutex;
  // each item locks its own state.
  std::vector<std::shared_ptr<FakeMenuItem>> items_;
};

class FakeTray : public TrayIcon {
 public:
  explicit FakeTray(TrayOptions options);
  std::string id() const override;
  Status set_icon_png(const std::vector<std::uint8_t>& png, bool is_template) override;
  Status set_title(const std::string& title) override;
  Status set_title_image(const Image& image) override;
  Status set_tooltip(const std::string& tooltip) override;
  Status set_menu(std::shared_ptr<Menu> menu) override;
  Status set_menu_on_left_click(bool enabled) override;
  Status popup_menu(Position at) override;
  Result<std::optional<Rect>> rect() const override;
  TrayStyle style() const override;

  // Test controls and observations.
  void set_rect(std::optional<Rect> rect);
  void set_style(TrayStyle style);
  // A count tells a test that the same image was set twice, which title_image() alone cannot show.
  int title_image_sets() const;
  void make_fail(const std::string& operation, std::string message = "tray operation failed");
  std::shared_ptr<Menu> menu() const;
  std::string title() const;
  Image title_image() const;
  std::vector<std::uint8_t> icon_png() const;
  std::vector<Position> popups() const;
  bool menu_on_left_click() const;

 private:
  Status check(const std::string& operation) const;

  mutable std::mutex mutex_;
  TrayOptions options_;
  std::shared_ptr<Menu> menu_;
  std::string title_;
  Image title_image_;
  // Empty means that the icon's place is unknown, which rect() can report without being a failure.
  std::optional<Rect> rect_;
  // Has no default here, so the constructor must give it a value.
  TrayStyle style_;
  int title_image_sets_ = 0;
  std::vector<Position> popups_;
  // Operation name to failure message, with at most one message for each name.
  std::map<std::string, std::string> failures_;
};

class FakeOpener : public Opener {
 public:
  Status open_url(const std::string& url) override;
  Status open_path(const std::filesystem::path& path) override;
  Status reveal(const std::filesystem::path& path) override;
  void fail_with(std::string message);
  std::vector<std::string> opened() const;  // URLs and paths, in order

 private:
  Status take(std::string what);
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
  // One failure for the whole opener, unlike FakeTray, which keeps one per operation.
  std::optional<std::string> failure_;
};

class FakeAutostart : public Autostart {
 public:
  Result<bool> is_enabled() override;
  Status enable() override;
  Status disable() override;

 private:
  // Not mutable, because is_enabled() is not const in this interface.
  std::mutex mutex_;
  bool enabled_ = false;
};

class FakeShortcuts : public GlobalShortcuts {
 public:
  Status register_shortcut(const std::string& accelerator, ShortcutHandler handler) override;
  Status unregister_shortcut(const std::string& accelerator) override;
  bool is_registered(const std::string& accelerator) const override;
  // Accelerators the "system" refuses, as another application holding them would.
  void refuse(const std::string& accelerator);
  // Presses (and releases) a registered shortcut; false when none matches.
  bool press(const std::string& accelerator, ShortcutState state);

 private:
  mutable std::mutex mutex_;
  // Two spellings that parse to the same accelerator therefore share one entry.
  std::map<std::string, ShortcutHandler> registered_;  // keyed by the parsed form
  std::vector<std::string> refused_;
};

class FakeDeepLinks : public DeepLinks {
 public:
  Result<std::vector<std::string>> launch_urls() const override;
  void on_open_urls(std::function<void(const std::vector<std::string>&)> handler) override;
  void set_launch_urls(Result<std::vector<std::string>> urls);
  // Delivers a batch as the running application would receive it.
  void deliver(const std::vector<std::string>& urls);

 private:
  mutable std::mutex mutex_;
  // A Result, so a test can make the lookup itself fail; the default is a success with no URLs.
  Result<std::vector<std::string>> launch_ = std::vector<std::string>{};
  std::vector<std::function<void(const std::vector<std::string>&)>> handlers_;
};

}  // namespace tt::fw::fake
