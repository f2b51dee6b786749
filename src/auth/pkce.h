#pragma once
// Proof-key values of the sign-in request: verifier, S256 challenge, and the constant-time
// comparison the answer's state is checked with.

#include <string>
#include <string_view>

#include "core/result.h"

namespace tt::auth {

// URL-safe Base64 without padding.
std::string base64url(std::string_view bytes);

// 32 fresh random bytes, Base64url: always 43 characters. Fails only when the system's random
// generator does.
Result<std::string> new_verifier();

// Base64url of the SHA-256 of the verifier's characters: 43 characters.
std::string challenge_for(std::string_view verifier);

// Byte-for-byte equality in time that depends only on the lengths; different lengths never match.
bool same_secret(std::string_view a, std::string_view b);

}  // namespace tt::auth
