#include "framework/autostart_entry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

namespace tt::fw {

XdgAutostart::XdgAutostart(std::string identifier, std::string product_name, std::filesystem::path executable)
    : identifier_(std::move(identifier)), product_name_(std::move(product_name)), executable_(std::move(executable)) {}

Result<std::filesystem::path> XdgAutostart::entry_path() const {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return fail("HOME is not set.");
  return std::filesystem::path(home) / ".config" / "autostart" / (identifier_ + ".desktop");
}

Result<bool> XdgAutostart::is_enabled() {
  auto path = entry_path();
  if (!path) return path.failure();
  std::error_code error;
  bool exists = std::filesystem::exists(*path, error);
  if (error) return fail(error.message());
  return exists;
}

std::string desktop_exec_value(const std::filesystem::path& executable) {
  const std::string path = executable.string();
  std::string escaped;
  bool needs_quotes = false;
  for (char c : path) {
    if (std::strchr(" \t\n\"'\\><~|&;$*?#()`", c)) needs_quotes = true;
    if (c == '"' || c == '`' || c == '$' || c == '\\') escaped.push_back('\\');
    if (c == '%') escaped.push_back('%');
    escaped.push_back(c);
  }
  // Inside a desktop entry's string value, each backslash is itself escaped once more.
  std::string value;
  for (char c : needs_quotes ? "\"" + escaped + "\"" : escaped) {
    if (c == '\\') value.push_back('\\');
    value.push_back(c);
  }
  return value;
}

Status XdgAutostart::enable() {
  auto path = entry_path();
  if (!path) return path.failure();
  std::error_code error;
  std::filesystem::create_directories(path->parent_path(), error);
  if (error) return fail("Could not create " + path->parent_path().string() + ": " + error.message());
  auto temporary = *path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << "[Desktop Entry]\nType=Application\nName=" << product_name_ << "\nExec=" << desktop_exec_value(executable_)
        << "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
    if (!out) return fail("Could not write " + temporary.string() + ": " + std::strerror(errno));
  }
  std::filesystem::rename(temporary, *path, error);
  if (error) return fail("Could not write " + path->string() + ": " + error.message());
  return {};
}

Status XdgAutostart::disable() {
  auto path = entry_path();
  if (!path) return path.failure();
  std::error_code error;
  std::filesystem::remove(*path, error);
  if (error) return fail("Could not remove " + path->string() + ": " + error.message());
  return {};
}

}  // namespace tt::fw
