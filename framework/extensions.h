#pragma once
// Seams for the self-update and crash-report plugins. The page's updater and crash-report operations
// reach whichever implementation the application installs on the App; without one they are refused.

#include <string>

#include "framework/ipc.h"

namespace tt::fw {

class Updater {
 public:
  virtual ~Updater() = default;
  // `operation` is one of "check", "download", "install", "download_and_install"; answers once.
  virtual void handle(const std::string& operation, const Json& args, Resolver resolver) = 0;
};

class CrashReporter {
 public:
  virtual ~CrashReporter() = default;
  // An error event from a page's error-forwarding script.
  virtual void forward_envelope(const Json& envelope) = 0;
  virtual void add_breadcrumb(const Json& breadcrumb) = 0;
};

}  // namespace tt::fw
