#pragma once
// Native crashes: a signal handler that only writes a crash file with async-signal-safe calls
// (the report is built and sent on the next start), and the reader of that file.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace tt::crash {

// What the crash file says about the run that crashed.
struct Crash {
  std::string release;
  std::string environment;
  std::string session;
  long long started_ms = 0;
  long long crashed_ms = 0;
  int signal = 0;
  std::vector<std::string> frames;  // instruction addresses, innermost first
};

// Installs the handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT and SIGTRAP; `file` is created
// 0600 when a signal arrives, and the signal then takes its default course. Once per process.
void install_crash_handler(const std::filesystem::path& file, const std::string& release,
                           const std::string& environment, const std::string& session, long long started_ms);

// Takes the crash signals back from libraries that installed handlers of their own since (the web
// engine's runtime claims SIGSEGV when it starts).
void claim_crash_signals();

// Reads a crash file (a regular file, not a link); none when there is none or it says nothing.
std::optional<Crash> read_crash_file(const std::filesystem::path& file);

// The crash as a report event.
nlohmann::json crash_event(const Crash& crash);

}  // namespace tt::crash
