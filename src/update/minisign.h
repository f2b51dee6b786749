#pragma once
// Minisign signatures: the public key as the configuration stores it (the key file, Base64-encoded),
// the signature file, and verification with OpenSSL (Ed25519 over the file, or over its BLAKE2b-512
// digest, and the global signature over the trusted comment). Pure; any thread.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/result.h"

namespace tt::update {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = false;  // "ED": the signature covers the file's BLAKE2b-512 digest
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// `encoded`: the two-line key file in Base64 (152 characters), as the configuration holds it.
Result<PublicKey> parse_public_key(const std::string& encoded);
// `text`: the signature file itself (four lines).
Result<Signature> parse_signature(const std::string& text);
// The signature text of the feed: the signature file in Base64.
Result<Signature> decode_feed_signature(const std::string& base64);

// Checks the key id, the trusted comment's global signature and the file's signature.
Status verify_file(const PublicKey& key, const Signature& signature, const std::filesystem::path& file);

std::string base64_decode(const std::string& text, bool& ok);

}  // namespace tt::update
