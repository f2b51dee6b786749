#include "src/desktop.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "framework/config.h"
#include "framework/paths.h"
#include "framework/run.h"
#include "platform/linux/native.h"
#include "src/commands/dispatch.h"
#include "src/crash/client.h"
#include "src/notify/notify.h"
#include "src/shell/second_launch.h"
#include "src/shell/setup.h"
#include "src/shell/window_events.h"
#include "src/update/updater.h"

namespace tt {

namespace {

// The crash-report client with this build's endpoint; the application runs on without one.
std::shared_ptr<crash::CrashClient> start_crash_reports(const std::string& version) {
  auto data_dir = fw::app_data_dir_from_home();
  if (!data_dir) return nullptr;
  auto client = crash::CrashClient::start(
      {TOVARIN_CRASH_DSN, "tovarin-time@" + version, TOVARIN_CRASH_ENVIRONMENT, *data_dir});
  if (!client) {
    std::fprintf(stderr, "crash reports are off: %s\n", client.error().c_str());
    return nullptr;
  }
  return *client;
}

// Builds the application context on a thread of its own with an 8 MiB stack.
std::optional<Result<fw::Context>> context_on_big_stack() {
  struct Job {
    std::optional<Result<fw::Context>> context;
  } job;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 8 * 1024 * 1024);
  pthread_t thread;
  int error = pthread_create(
      &thread, &attributes,
      [](void* data) -> void* {
        static_cast<Job*>(data)->context.emplace(fw::build_context());
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(error));
    std::exit(1);
  }
  pthread_join(thread, nullptr);
  return std::move(job.context);
}

// The window list the bubbles' full-screen test reads.
void register_screen_windows(fw::App& app) {
  auto windows = std::make_shared<notify::ScreenWindows>();
  windows->list = []() -> std::optional<std::vector<notify::ScreenWindow>> {
    auto stacked = platform::native::stacked_windows();
    if (!stacked) return std::nullopt;
    std::vector<notify::ScreenWindow> list;
    for (const auto& w : *stacked)
      list.push_back({static_cast<double>(w.x), static_cast<double>(w.y), static_cast<double>(w.width),
                      static_cast<double>(w.height), w.ordinary});
    return list;
  };
  app.manage(std::move(windows));
}

}  // namespace

int run_desktop(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  auto context = context_on_big_stack();
  if (!context || !*context) {
    std::fprintf(stderr, "the generated application context failed during creation: %s\n",
                 context ? (*context).error().c_str() : "no context");
    return 101;
  }
  fw::AppBuilder builder;
  builder.context = std::move(**context);
  // Filled when fw::run starts the reports, once this launch is the running instance.
  auto crash_reports = std::make_shared<std::shared_ptr<crash::CrashClient>>();
  builder.start_crash_reporter = [crash_reports, version = builder.context.info.version] {
    *crash_reports = start_crash_reports(version);
    return std::shared_ptr<fw::CrashReporter>(*crash_reports);
  };
  builder.args = args;
  for (const auto& arg : args)
    if (arg == "--automation") builder.automation = true;
  builder.commands = [](fw::App& app, fw::Invoke& call) { return commands::dispatch_command(app, call); };
  builder.window_events = shell::on_window_event;
  builder.setup = [endpoints = builder.context.update_endpoints, key = builder.context.update_public_key,
                   version = builder.context.info.version, crash_reports](fw::App& app) {
    if (*crash_reports) (*crash_reports)->claim_signals();
    update::register_updater(app, endpoints, key, version);
    register_screen_windows(app);
    return shell::setup(app, platform::native::backends());
  };
  builder.exit_requested = [crash_reports](fw::App& app) {
    shell::on_exit_request(app);
    if (*crash_reports) (*crash_reports)->end_session();
  };
  builder.second_instance = shell::on_second_launch;
  return fw::run(std::move(builder));
}

}  // namespace tt
