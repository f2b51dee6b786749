#pragma once
// Ending the running primary timer when the machine goes to sleep or the application quits.

#include <string_view>

#include "framework/app.h"
#include "platform/backends.h"

namespace tt::sleep {

inline constexpr const char* kStopOnSleep = "setting:stop_on_sleep";
inline constexpr const char* kStopOnQuit = "setting:stop_on_quit";

// When the setting `setting_key` is exactly "1" and a primary (non-parallel) timer runs, ends it at
// the later of now and its start and saves it as an unsent change. Parallel timers keep running.
// Holds the store lock for the whole step; every failure is silent.
void stop_running_timer_if(fw::App& app, std::string_view setting_key);

// Stops the running timer each time the machine is about to sleep ("setting:stop_on_sleep").
void watch(fw::App& app, const platform::Backends& backends);

}  // namespace tt::sleep
