#pragma once
// Test helpers: a private temporary folder, HOME pointed at it, and a child process fed on stdin.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tt::bridge::testing {

// A fresh folder under the temporary directory, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Sets HOME for the life of the object (unset when `home` is none) and restores it after.
class ScopedHome {
 public:
  explicit ScopedHome(std::optional<std::string> home);
  ~ScopedHome();

 private:
  std::optional<std::string> saved_;
};

struct ProcessRun {
  int status = -1;     // exit status, or 128 + signal
  std::string output;  // everything written to standard output
};

struct ProcessSpec {
  std::vector<std::string> argv;  // argv[0] is what the child sees as its program path
  std::string program;            // the file executed
  std::vector<std::string> env;   // the child's whole environment
  std::string input;              // written to standard input, which is then closed
  bool close_output = false;      // close the reading end of stdout before writing any input
};

// Runs the child to its end, feeding it `input` while collecting its output.
ProcessRun run_process(const ProcessSpec& spec);

// A native-messaging frame: the 4-byte native-order length, then the body.
std::string frame(const std::string& body);
// Splits output into frame bodies; a trailing partial frame is returned as-is in its own element.
std::vector<std::string> frames(const std::string& output);

}  // namespace tt::bridge::testing
