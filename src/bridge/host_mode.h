#pragma once
// Host mode: the native-messaging host that a Chromium- or Firefox-family browser starts.

#include <optional>
#include <string>
#include <vector>

#include "core/strict_json.h"
#include "src/db/store.h"

namespace tt::bridge {

// Largest incoming frame in bytes.
inline constexpr std::uint32_t kMaxFrame = 65536;

// True when an argument after the program path asks for host mode: "--nm-host", a
// "chrome-extension://", "moz-extension://" or "--parent-window=" prefix, or a path ending in the
// manifest's file name. `args` excludes the program path.
bool is_host_invocation(const std::vector<std::string>& args);

// Runs the host loop on standard input and output; returns its exit status.
int run_host(const std::vector<std::string>& args);

// Reads frames from `in` and answers on `out` until input ends (0) or a length is invalid (1).
int host_loop(int in, int out);

// Writes one reply frame: the 4-byte native-order length, then compact JSON with sorted keys.
void reply(int out, const Json& value);

// The host's own store connection to the application's database; nothing when it cannot be opened.
std::optional<db::Connection> open_host_db();

// The bundle identifier of the parent process when it is a browser of the table.
std::optional<std::string> parent_app_key();

// The app key of a report: the parent browser's, else the table row named by `browser`, else empty.
std::string report_app_key(const std::optional<std::string>& parent, const Json& message);

}  // namespace tt::bridge
