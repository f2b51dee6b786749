#include "src/crash/crash_file.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "src/crash/envelope.h"

namespace tt::crash {

namespace {

// Filled before the handler is installed; the handler only reads them.
char g_path[4096];
char g_header[4096];
std::size_t g_header_size = 0;
alignas(16) char g_alt_stack[64 * 1024];
volatile sig_atomic_t g_entered = 0;

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};

void write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void write_text(int fd, const char* text) { write_all(fd, text, std::strlen(text)); }

void write_number(int fd, unsigned long long value, int base) {
  char digits[24];
  int at = sizeof digits;
  do {
    digits[--at] = "0123456789abcdef"[value % static_cast<unsigned>(base)];
    value /= static_cast<unsigned>(base);
  } while (value > 0 && at > 0);
  write_all(fd, digits + at, sizeof digits - static_cast<std::size_t>(at));
}

void on_signal(int signal, siginfo_t*, void*) {
  if (!g_entered) {
    g_entered = 1;
    int fd = ::open(g_path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      write_all(fd, g_header, g_header_size);
      write_text(fd, "signal=");
      write_number(fd, static_cast<unsigned>(signal), 10);
      struct timespec now{};
      clock_gettime(CLOCK_REALTIME, &now);
      write_text(fd, "\ncrashed_ms=");
      write_number(fd, static_cast<unsigned long long>(now.tv_sec) * 1000ull + static_cast<unsigned long long>(now.tv_nsec / 1000000), 10);
      write_text(fd, "\n");
      void* frames[64];
      int count = backtrace(frames, 64);
      for (int i = 0; i < count; ++i) {
        write_text(fd, "frame=0x");
        write_number(fd, reinterpret_cast<unsigned long long>(frames[i]), 16);
        write_text(fd, "\n");
      }
      ::fsync(fd);
      ::close(fd);
    }
  }
  // The signal now takes its default course (also when it came from kill, which returning alone
  // would ignore, and when another handler called this one).
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

const char* signal_name(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    default: return "signal";
  }
}

}  // namespace

void install_crash_handler(const std::filesystem::path& file, const std::string& release,
                           const std::string& environment, const std::string& session, long long started_ms) {
  std::snprintf(g_path, sizeof g_path, "%s", file.c_str());
  std::string header = "release=" + release + "\nenvironment=" + environment + "\nsession=" + session +
                       "\nstarted_ms=" + std::to_string(started_ms) + "\n";
  g_header_size = std::min(header.size(), sizeof g_header);
  std::memcpy(g_header, header.data(), g_header_size);
  // The first backtrace loads the unwinder, which the handler must not have to do.
  void* warm[2];
  backtrace(warm, 2);
  stack_t stack{};
  stack.ss_sp = g_alt_stack;
  stack.ss_size = sizeof g_alt_stack;
  sigaltstack(&stack, nullptr);
  claim_crash_signals();
}

void claim_crash_signals() {
  struct sigaction action{};
  action.sa_sigaction = on_signal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

std::optional<Crash> read_crash_file(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info{};
  std::string text;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size < (1 << 20)) {
    char buffer[8192];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  Crash crash;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    try {
      if (key == "release") crash.release = value;
      else if (key == "environment") crash.environment = value;
      else if (key == "session") crash.session = value;
      else if (key == "started_ms") crash.started_ms = std::stoll(value);
      else if (key == "crashed_ms") crash.crashed_ms = std::stoll(value);
      else if (key == "signal") crash.signal = std::stoi(value);
      else if (key == "frame") crash.frames.push_back(value);
    } catch (const std::exception&) {
      // a damaged line says nothing
    }
  }
  if (crash.signal == 0) return std::nullopt;
  return crash;
}

nlohmann::json crash_event(const Crash& crash) {
  nlohmann::json frames = nlohmann::json::array();
  // Reports list frames outermost first.
  for (auto it = crash.frames.rbegin(); it != crash.frames.rend(); ++it) frames.push_back({{"instruction_addr", *it}});
  const char* description = strsignal(crash.signal);
  return {{"event_id", random_id()},
          {"timestamp", utc_text(crash.crashed_ms)},
          {"platform", "native"},
          {"level", "fatal"},
          {"release", crash.release},
          {"environment", crash.environment},
          {"exception",
           {{"values",
             {{{"type", signal_name(crash.signal)},
               {"value", description ? description : "crash"},
               {"mechanism",
                {{"type", "signalhandler"},
                 {"handled", false},
                 {"meta", {{"signal", {{"number", crash.signal}, {"name", signal_name(crash.signal)}}}}}}},
               {"stacktrace", {{"frames", frames}}}}}}}},
          {"contexts", {{"os", {{"name", "Linux"}}}}}};
}

}  // namespace tt::crash
