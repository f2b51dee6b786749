#pragma once
// The shell's test of the sign-in state: whether the keychain of the app's sign-in holds a refresh token.

#include "framework/app.h"

namespace tt::shell {

bool signed_in(const fw::App& app);

}  // namespace tt::shell
