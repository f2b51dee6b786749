#include "framework/scheme_handler.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "framework/autostart_entry.h"

namespace tt::fw {
namespace {

constexpr const char* kDefaults = "[Default Applications]";

Status write_atomically(const std::filesystem::path& path, const std::string& content) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return fail("Could not create " + path.parent_path().string() + ": " + error.message());
  auto temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << content;
    if (!out) return fail("Could not write " + temporary.string() + ": " + std::strerror(errno));
  }
  std::filesystem::rename(temporary, path, error);
  if (error) return fail("Could not write " + path.string() + ": " + error.message());
  return {};
}

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string with_scheme_defaults(const std::string& mimeapps, const std::string& entry,
                                 const std::vector<std::string>& schemes) {
  std::vector<std::string> lines;
  std::istringstream in(mimeapps);
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  auto is_ours = [&](const std::string& line) {
    for (const auto& scheme : schemes)
      if (line.rfind("x-scheme-handler/" + scheme + "=", 0) == 0) return true;
    return false;
  };
  std::vector<std::string> out;
  bool in_defaults = false, placed = false;
  auto place = [&] {
    for (const auto& scheme : schemes) out.push_back("x-scheme-handler/" + scheme + "=" + entry);
    placed = true;
  };
  for (const auto& line : lines) {
    const bool group = !line.empty() && line.front() == '[';
    if (group && in_defaults && !placed) place();
    if (group) in_defaults = line == kDefaults;
    if (in_defaults && is_ours(line)) continue;
    out.push_back(line);
    if (group && in_defaults) place();
  }
  if (!placed) {
    if (!out.empty() && !out.back().empty()) out.push_back("");
    out.push_back(kDefaults);
    place();
  }
  std::string text;
  for (const auto& line : out) text += line + "\n";
  return text;
}

Status register_scheme_handler(const std::string& identifier, const std::string& product_name,
                               const std::filesystem::path& executable, const std::vector<std::string>& schemes) {
  if (schemes.empty()) return {};
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return fail("HOME is not set.");
  const std::string entry = identifier + ".desktop";
  std::string mime_types;
  for (const auto& scheme : schemes) mime_types += "x-scheme-handler/" + scheme + ";";
  const std::string desktop = "[Desktop Entry]\nType=Application\nName=" + product_name + "\nExec=" +
                              desktop_exec_value(executable) + " %u\nMimeType=" + mime_types +
                              "\nNoDisplay=true\nTerminal=false\n";
  if (auto written = write_atomically(std::filesystem::path(home) / ".local/share/applications" / entry, desktop);
      !written)
    return written;
  const auto mimeapps = std::filesystem::path(home) / ".config" / "mimeapps.list";
  return write_atomically(mimeapps, with_scheme_defaults(read_all(mimeapps), entry, schemes));
}

}  // namespace tt::fw
