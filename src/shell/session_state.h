#pragma once
// The shell's test of the sign-in state: whether the keychain holds a refresh token.

#include <functional>

namespace tt::shell {

bool signed_in();

// Replaces the test (unit tests play the keychain with it); an empty function restores the keychain.
void set_sign_in_check(std::function<bool()> check);

}  // namespace tt::shell
