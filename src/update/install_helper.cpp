// The administrator's install step, started through pkexec by the running application:
//   tovarin-time-install-update <downloaded file> <signature file>
// It trusts nothing the user side checked: the Debian package is copied where only the
// administrator can write, that copy is verified with the key built into this helper and then
// handed to the package tool; an application folder (the one this helper lives in) is replaced the
// same way the user side replaces its own.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "src/update/install.h"
#include "src/update/minisign.h"

#ifndef TOVARIN_PACKAGE_KIND
#define TOVARIN_PACKAGE_KIND ""
#endif

namespace {

int failed(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tt::update;
  if (argc != 3) return failed("usage: tovarin-time-install-update <downloaded file> <signature file>");
  auto key = parse_public_key(TOVARIN_UPDATE_PUBLIC_KEY);
  if (!key) return failed(key.error());
  std::ifstream in(argv[2], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) return failed("The update’s signature could not be read.");
  auto signature = parse_signature(text.str());
  if (!signature) return failed(signature.error());
  const std::filesystem::path file = argv[1];
  if (std::string_view(TOVARIN_PACKAGE_KIND) == "deb") {
    auto done = install_package(*key, *signature, file, "/var/cache/ai.morvik.tovarin.time.updates",
                                {"/usr/bin/apt-get", "install", "-y", "-q", "--no-install-recommends"});
    return done ? 0 : failed(done.error());
  }
  std::error_code error;
  auto folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  if (error || !is_application_folder(folder)) return failed("The install helper is not inside an application folder.");
  auto done = install_folder(*key, *signature, file, folder);
  return done ? 0 : failed(done.error());
}
