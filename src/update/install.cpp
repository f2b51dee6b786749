/*
 * Installs an update in one of two ways, by exchanging the application folder or by passing a
 * package to a tool. Both verify the signature before the content is used and work inside a
 * TempFolder, whose destructor cleans up on every return. install_folder builds the new version
 * beside the installed one and swaps the two; install_package verifies a private copy and gives
 * that copy to run_tool.
 */
#include "src/update/install.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "src/update/archive.h"

extern char** environ;

namespace tt::update {

namespace fs = std::filesystem;

namespace {

std::string os_text(int number) { return std::generic_category().message(number); }

// Removes what an interrupted install left beside `folder`.
void remove_leftovers(const fs::path& folder) {
  std::error_code error;
  // For a folder named "app" this matches ".app.update-" and whatever follows. Errors are ignored,
  // so a leftover that cannot be removed does not stop the install.
  const std::string prefix = "." + folder.filename().string() + ".update-";
  for (const auto& entry : fs::directory_iterator(folder.parent_path(), error)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) fs::remove_all(entry.path(), error);
  }
}

Status copy_privately(const fs::path& from, const fs::path& to) {
  // O_NOFOLLOW makes the open fail when the package path is itself a symbolic link.
  int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return fail("The update could not be read: " + os_text(errno));
  // O_EXCL demands a new file, and 0600 keeps it closed to other users.
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    // close may change errno, so it is kept first.
    int saved = errno;
    ::close(in);
    return fail("The update could not be copied: " + os_text(saved));
  }
  char buffer[1 << 16];
  ssize_t n = 0;
  bool ok = true;
  while ((n = ::read(in, buffer, sizeof buffer)) > 0) {
    // write may take fewer bytes than asked, so the rest is offered again.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  if (n < 0) ok = false;
  int saved = errno;
  ok = ok && ::fsync(out) == 0;
  ::close(in);
  ::close(out);
  if (!ok) return fail("The update could not be copied: " + os_text(saved));
  return {};
}

}  // namespace

bool is_application_folder(const fs::path& folder) {
  std::error_code error;
  return fs::is_regular_file(folder / kFolderMarker, error) && fs::is_regular_file(folder / kExecutable, error);
}

// Swapping the folder changes entries of its parent, so the parent's permissions are what is
// tested.
bool user_can_replace(const fs::path& folder) { return ::access(folder.parent_path().c_str(), W_OK | X_OK) == 0; }

Status install_folder(const PublicKey& key, const Signature& signature, const fs::path& archive, const fs::path& folder) {
  // Nothing is unpacked before the signature verifies.
  if (auto verified = verify_file(key, signature, archive); !verified) return verified;
  // Must run before the new staging folder is made, since that one has the same prefix.
  remove_leftovers(folder);
  // Made beside the installed folder to be on the same file system, because a rename cannot cross
  // file systems.
  auto staging = TempFolder::create(folder.parent_path(), "." + folder.filename().string() + ".update-");
  if (!staging) return fail(staging.error());
  // mkdtemp makes the staging folder with mode 0700, so the new version gets a folder of its own
  // with mode 0755. After the exchange this path holds the old version.
  const fs::path fresh = staging->path() / "new";
  if (::mkdir(fresh.c_str(), 0755) != 0) return fail("The update could not be unpacked: " + os_text(errno));
  if (auto unpacked = unpack_archive(archive, fresh); !unpacked) return unpacked;
  if (!fs::exists(fresh / kExecutable)) return fail("The update archive holds no " + std::string(kExecutable) + " executable.");
  // Writes the unpacked files to disk before the exchange, so that a crash soon after it does not
  // leave the installed name on unwritten files.
  if (int fd = ::open(fresh.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    ::syncfs(fd);
    ::close(fd);
  }
  // One atomic step: the new folder takes the installed one's name, the old one moves to staging.
  if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) != 0)
    return fail("The update could not replace the installed folder: " + os_text(errno));
  return {};  // the old version goes with the staging folder
}

Status install_package(const PublicKey& key, const Signature& signature, const fs::path& package,
                       const fs::path& private_root, std::vector<std::string> tool) {
  // An existing folder is accepted here; the checks below decide whether it may be used.
  if (::mkdir(private_root.c_str(), 0700) != 0 && errno != EEXIST)
    return fail("The update folder " + private_root.string() + " could not be made: " + os_text(errno));
  struct stat info{};
  // lstat does not follow a symbolic link, so a link fails the folder test. The mode must have no
  // bits for group or others: 0700 passes, 0750 leaves 0050 and is refused.
  if (::lstat(private_root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
      (info.st_mode & 0077) != 0)
    return fail("The update folder " + private_root.string() + " is not private to the administrator.");
  auto staging = TempFolder::create(private_root, "package-");
  if (!staging) return fail(staging.error());
  const fs::path copy = staging->path() / package.filename();
  if (auto copied = copy_privately(package, copy); !copied) return copied;
  // Verifies the copy, not the original, so the bytes checked are the bytes the tool gets even if
  // the original changes meanwhile.
  if (auto verified = verify_file(key, signature, copy); !verified) return verified;
  tool.push_back(copy.string());
  return run_tool(tool, "The package tool");
}

Result<TempFolder> TempFolder::create(const fs::path& parent, const std::string& prefix) {
  std::string pattern = (parent / (prefix + "XXXXXX")).string();
  // mkdtemp replaces the six X in pattern itself, so pattern then holds the real name.
  if (!::mkdtemp(pattern.data())) return fail("A folder for the update could not be made: " + os_text(errno));
  return TempFolder(fs::path(pattern));
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  std::error_code error;
  // The overload with an error code is used so that a failed removal does not throw from the
  // destructor.
  fs::remove_all(path_, error);
}

Status run_tool(const std::vector<std::string>& argv, const std::string& what) {
  int pipe_fds[2];
  // Close-on-exec keeps the pipe's own descriptors out of the tool; the duplicate on standard
  // error below stays open in it.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return fail(what + " could not be started: " + os_text(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
  // A tool that asks a question reads end of file instead of waiting for an answer.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The pointers refer to the strings in argv, which must hold at least the program name.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns the error number, so rc is used below and not errno.
  int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (rc != 0) {
    ::close(pipe_fds[0]);
    return fail(what + " could not be started: " + os_text(rc));
  }
  std::string errors;
  char buffer[4096];
  // Reading ends once no process holds the write end, which is why the parent closed its own copy.
  // Output past about 64 KiB is read but dropped, so the tool does not block on a full pipe.
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    if (errors.size() < (1 << 16)) errors.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  while (!errors.empty() && (errors.back() == '\n' || errors.back() == ' ')) errors.pop_back();
  // Only the last line of the output becomes the message: "a\nb\n" is trimmed to "a\nb" and gives
  // "b".
  std::string last = errors.substr(errors.rfind('\n') == std::string::npos ? 0 : errors.rfind('\n') + 1);
  if (WIFEXITED(status)) return fail(last.empty() ? what + " ended with status " + std::to_string(WEXITSTATUS(status)) + "." : last);
  return fail(what + " was stopped by signal " + std::to_string(WTERMSIG(status)) + ".");
}

}  // namespace tt::update
