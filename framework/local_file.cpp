/*
 * Maps a requested URI path to a regular file below one of the permitted folders. scope_folder
 * turns a pattern into a folder and local_file_path decodes the request; resolve_in_scope takes
 * both results and compares them only after symbolic links are resolved.
 */
#include "framework/local_file.h"

#include <system_error>

namespace tt::fw {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Compares whole path components, so /a/bc is not below /a/b as a text prefix test would say. Both
// paths must already be canonical.
bool is_below(const std::filesystem::path& folder, const std::filesystem::path& file) {
  auto f = folder.begin();
  auto p = file.begin();
  for (; f != folder.end(); ++f, ++p)
    if (p == file.end() || *f != *p) return false;
  return p != file.end();  // strictly below: the folder itself is not a file in scope
}

}  // namespace

Result<std::filesystem::path> scope_folder(const std::string& pattern, const std::filesystem::path& app_data) {
  const std::string prefix = "$APPDATA/";
  const std::string suffix = "/**";
  if (pattern.rfind(prefix, 0) != 0 || pattern.size() < prefix.size() + suffix.size() ||
      pattern.compare(pattern.size() - suffix.size(), suffix.size(), suffix) != 0)
    return fail("unsupported local-file scope pattern " + pattern);
  auto middle = pattern.substr(prefix.size(), pattern.size() - prefix.size() - suffix.size());
  std::filesystem::path relative(middle);
  for (const auto& part : relative)
    if (part == ".." || part == "." || middle.find('*') != std::string::npos)
      return fail("unsupported local-file scope pattern " + pattern);
  return app_data / relative;
}

Result<std::filesystem::path> local_file_path(const std::string& uri_path) {
  // Drops one leading slash, so an absolute path arrives as /%2Fhome/a and becomes /home/a.
  std::string encoded = uri_path.rfind('/', 0) == 0 ? uri_path.substr(1) : uri_path;
  std::string decoded;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      decoded.push_back(encoded[i]);
      continue;
    }
    if (i + 2 >= encoded.size()) return fail(kForbidden);
    int high = hex_value(encoded[i + 1]);
    int low = hex_value(encoded[i + 2]);
    if (high < 0 || low < 0) return fail(kForbidden);
    char byte = static_cast<char>(high * 16 + low);
    // A zero byte would end the path early in system calls that take C strings.
    if (byte == '\0') return fail(kForbidden);
    decoded.push_back(byte);
    // Skips both digits, so decoding happens once: %252e becomes %2e, not a dot.
    i += 2;
  }
  return std::filesystem::path(decoded);
}

Result<std::filesystem::path> resolve_in_scope(const std::vector<std::filesystem::path>& folders,
                                               const std::filesystem::path& requested) {
  if (!requested.is_absolute()) return fail(kForbidden);
  // Must come before canonical, which would resolve the ".." parts away.
  for (const auto& part : requested)
    if (part == "..") return fail(kForbidden);
  std::error_code error;
  auto file = std::filesystem::canonical(requested, error);
  if (error || !std::filesystem::is_regular_file(file, error)) return fail(kForbidden);
  for (const auto& folder : folders) {
    // A folder that cannot be resolved is skipped, and the next call resets error.
    auto root = std::filesystem::canonical(folder, error);
    if (!error && is_below(root, file)) return file;
  }
  return fail(kForbidden);
}

}  // namespace tt::fw
