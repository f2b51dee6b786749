/*
 * Makes the random and hashed values of a sign-in and compares secrets. new_verifier and
 * challenge_for both pass raw bytes through base64url, so their results can go into a URL without
 * escaping.
 */
#include "src/auth/pkce.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>

namespace tt::auth {

std::string base64url(std::string_view bytes) {
  // Four characters for each started group of three bytes: 32 bytes give 44, and 43 once the
  // padding is stripped. EVP_EncodeBlock also writes a closing NUL, which lands on the string's
  // own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  while (!out.empty() && out.back() == '=') out.pop_back();
  for (char& c : out) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return out;
}

Result<std::string> new_verifier() {
  std::array<unsigned char, 32> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    char reason[256] = "the random generator failed";
    // An empty OpenSSL error queue yields 0 and keeps the default text.
    if (unsigned long code = ERR_get_error()) ERR_error_string_n(code, reason, sizeof reason);
    return fail(std::string("Could not make the sign-in request: ") + reason);
  }
  return base64url(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string challenge_for(std::string_view verifier) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest.data());
  return base64url(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

bool same_secret(std::string_view a, std::string_view b) {
  // CRYPTO_memcmp reads a.size() bytes from both sides, so the lengths must match first.
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace tt::auth
