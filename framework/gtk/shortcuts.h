#pragma once
// Global shortcuts on X11: XGrabKey on the root window, with the NumLock and CapsLock variants.

#include <map>

#include "framework/accelerator.h"
#include "framework/plugins.h"

namespace tt::fw::gtk {

class GtkApp;

class X11Shortcuts : public GlobalShortcuts {
 public:
  explicit X11Shortcuts(GtkApp& app);
  ~X11Shortcuts() override;

  Status register_shortcut(const std::string& accelerator, ShortcutHandler handler) override;
  Status unregister_shortcut(const std::string& accelerator) override;
  bool is_registered(const std::string& accelerator) const override;
  void release_all();

 private:
  struct Grab {
    unsigned keycode = 0;
    unsigned modifiers = 0;  // X modifier mask
    ShortcutHandler handler;
    bool held = false;
  };
  using Key = std::pair<std::uint8_t, std::string>;
  static int filter(void* xevent, void* event, void* self);
  Status grab(unsigned keycode, unsigned modifiers, bool on);

  GtkApp& app_;
  std::map<Key, Grab> grabs_;
  bool filtering_ = false;
};

}  // namespace tt::fw::gtk
