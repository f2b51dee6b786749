#pragma once
// The framework's plugins as the application sees them: opener, start at login, global shortcuts,
// deep links. Each is reached through the App handle.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/result.h"

namespace tt::fw {

class Opener {
 public:
  virtual ~Opener() = default;
  // Opens a URL with the desktop's default handler (no scheme filter: native callers only).
  virtual Status open_url(const std::string& url) = 0;
  // Opens a file with its default application.
  virtual Status open_path(const std::filesystem::path& path) = 0;
  // Shows the item in the file manager.
  virtual Status reveal(const std::filesystem::path& path) = 0;
};

// Start at login: one per-user autostart entry that runs the executable without arguments.
class Autostart {
 public:
  virtual ~Autostart() = default;
  virtual Result<bool> is_enabled() = 0;
  virtual Status enable() = 0;
  virtual Status disable() = 0;
};

enum class ShortcutState { Pressed, Released };
using ShortcutHandler = std::function<void(ShortcutState)>;

// System-wide shortcuts. Accelerators are the text form of framework/accelerator.h; a text that
// does not parse, or a key the system refuses, fails with the service's error text.
class GlobalShortcuts {
 public:
  virtual ~GlobalShortcuts() = default;
  virtual Status register_shortcut(const std::string& accelerator, ShortcutHandler handler) = 0;
  virtual Status unregister_shortcut(const std::string& accelerator) = 0;
  virtual bool is_registered(const std::string& accelerator) const = 0;
};

// Links of the application's own URL scheme, at launch and while running.
class DeepLinks {
 public:
  virtual ~DeepLinks() = default;
  // The links the process was started with, in order.
  virtual Result<std::vector<std::string>> launch_urls() const = 0;
  // Called on the main loop with each batch of links that arrives while the application runs.
  virtual void on_open_urls(std::function<void(const std::vector<std::string>&)> handler) = 0;
};

}  // namespace tt::fw
