#pragma once
// The one handler of every named command from the pages.

#include "framework/app.h"
#include "framework/ipc.h"
#include "src/commands/command_args.h"

namespace tt::commands {

// Answers a call of one of the 80 commands and returns true; returns false, leaving the call
// unanswered, for any other name. `restart_app` never answers.
bool dispatch_command(fw::App& app, fw::Invoke& call);

// The answer of one synchronous command (not `restart_app`, not the sign-in commands).
Result<Answer> run_command(const CallContext& call);

}  // namespace tt::commands
