#pragma once
// A second launch of the executable hands over to this one: `main` is shown where it stands and
// focused; the other process's working directory and arguments are not used.

#include "framework/app.h"
#include "framework/single_instance.h"

namespace tt::shell {

void on_second_launch(fw::App& app, const fw::SecondLaunch& launch);

}  // namespace tt::shell
