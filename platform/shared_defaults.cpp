#include "platform/shared_defaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

namespace tt::platform {
namespace {

// Keys become file names, so only plain names are accepted.
bool valid_key(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

Error os_failure(const char* action, int number) {
  return fail(std::string(action) + ": " + std::generic_category().message(number) + " (os error " +
              std::to_string(number) + ")");
}

constexpr std::size_t kLargestValue = 16u << 20;

}  // namespace

std::optional<std::string> SharedDefaults::text(std::string_view key) const {
  if (!valid_key(key)) return std::nullopt;
  const std::string path = folder_ + "/" + std::string(key) + ".json";
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text(std::in_place);
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > 0 && static_cast<std::size_t>(info.st_size) <= kLargestValue)
    text->reserve(static_cast<std::size_t>(info.st_size));
  char buffer[16384];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;
    if (n < 0 || text->size() + static_cast<std::size_t>(n) > kLargestValue) {
      text.reset();
      break;
    }
    text->append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

std::optional<nlohmann::json> SharedDefaults::dictionary(std::string_view key) const {
  auto text = this->text(key);
  if (!text) return std::nullopt;
  auto value = nlohmann::json::parse(*text, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

Status SharedDefaults::set(std::string_view key, const nlohmann::json& value) {
  return set_text(key, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

Status SharedDefaults::set_text(std::string_view key, std::string_view text) {
  if (!valid_key(key)) return fail("invalid defaults key: " + std::string(key));
  std::error_code created;
  std::filesystem::create_directories(std::filesystem::path(folder_).parent_path(), created);
  if (created) return os_failure("create folder", created.value());
  // Tab reports carry page addresses: the folder is the user's alone.
  if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) return os_failure("create folder", errno);
  static thread_local std::mt19937_64 random{std::random_device{}()};
  const std::string path = folder_ + "/" + std::string(key) + ".json";
  const std::string temp = path + ".tmp-" + std::to_string(random());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return os_failure("write", errno);
  std::size_t done = 0;
  int error = 0;
  while (done < text.size() && error == 0) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      error = errno;
    else
      done += static_cast<std::size_t>(n);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return os_failure("write", error);
  }
  return {};
}

std::unique_ptr<SharedDefaults> open_shared_defaults(std::string_view suite) {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0' || suite.empty() || suite.find('/') != std::string_view::npos ||
      suite.front() == '.')
    return nullptr;
  std::string folder = home;
  if (folder.back() != '/') folder += '/';
  return std::make_unique<SharedDefaults>(folder + ".local/share/" + std::string(suite));
}

}  // namespace tt::platform
