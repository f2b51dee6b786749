#pragma once
// Start at login as an XDG autostart entry: $HOME/.config/autostart/<identifier>.desktop, which
// runs the executable without arguments.

#include <filesystem>
#include <string>

#include "framework/plugins.h"

namespace tt::fw {

class XdgAutostart : public Autostart {
 public:
  XdgAutostart(std::string identifier, std::string product_name, std::filesystem::path executable);

  Result<bool> is_enabled() override;
  Status enable() override;
  Status disable() override;

  // The entry's path for the current HOME.
  Result<std::filesystem::path> entry_path() const;

 private:
  std::string identifier_;
  std::string product_name_;
  std::filesystem::path executable_;
};

// The Exec value for `executable`, quoted as desktop entries require.
std::string desktop_exec_value(const std::filesystem::path& executable);

}  // namespace tt::fw
