#include "src/update/minisign.h"

#include <openssl/evp.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "core/owned.h"

namespace tt::update {

namespace {

using MdContext = Owned<EVP_MD_CTX, EVP_MD_CTX_free>;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

bool ed25519_verify(const PublicKey& key, const std::uint8_t* signature, const std::uint8_t* message, std::size_t size) {
  Owned<EVP_PKEY, EVP_PKEY_free> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.key.data(), key.key.size()));
  MdContext context(EVP_MD_CTX_new());
  if (!pkey || !context) return false;
  if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  return EVP_DigestVerify(context.get(), signature, 64, message, size) == 1;
}

Result<std::vector<std::uint8_t>> file_message(const std::filesystem::path& file, bool prehashed) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("the downloaded file could not be read");
  std::vector<std::uint8_t> out;
  if (!prehashed) {
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return fail("the downloaded file could not be read");
    return out;
  }
  MdContext context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_blake2b512(), nullptr) != 1)
    return fail("the BLAKE2b-512 digest is not available");
  std::vector<char> buffer(1 << 16);
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(in.gcount()));
    if (in.eof()) break;
  }
  if (in.bad()) return fail("the downloaded file could not be read");
  out.resize(64);
  unsigned int size = 0;
  EVP_DigestFinal_ex(context.get(), out.data(), &size);
  return out;
}

}  // namespace

std::string base64_decode(const std::string& text, bool& ok) {
  ok = false;
  if (text.empty() || text.size() % 4 != 0) return {};
  std::string out(text.size() / 4 * 3, '\0');
  int size = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                             reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (size < 0) return {};
  std::size_t padding = 0;
  if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  out.resize(static_cast<std::size_t>(size) - padding);
  ok = true;
  return out;
}

Result<PublicKey> parse_public_key(const std::string& encoded) {
  bool ok = false;
  std::string file = base64_decode(encoded, ok);
  if (!ok) return fail("The update-signing public key is not Base64.");
  auto lines = lines_of(file);
  if (lines.size() != 2 || lines[0].rfind("untrusted comment:", 0) != 0)
    return fail("The update-signing public key is not a Minisign public key.");
  std::string raw = base64_decode(lines[1], ok);
  if (!ok || raw.size() != 42 || raw.compare(0, 2, "Ed") != 0)
    return fail("The update-signing public key is not a Minisign Ed25519 public key.");
  PublicKey key;
  std::memcpy(key.key_id.data(), raw.data() + 2, 8);
  std::memcpy(key.key.data(), raw.data() + 10, 32);
  return key;
}

Result<Signature> parse_signature(const std::string& text) {
  auto lines = lines_of(text);
  constexpr const char* kTrusted = "trusted comment: ";
  if (lines.size() != 4 || lines[0].rfind("untrusted comment:", 0) != 0 || lines[2].rfind(kTrusted, 0) != 0)
    return fail("The update’s signature is not a Minisign signature.");
  bool ok = false;
  std::string raw = base64_decode(lines[1], ok);
  if (!ok || raw.size() != 74) return fail("The update’s signature is not a Minisign signature.");
  Signature signature;
  if (raw.compare(0, 2, "ED") == 0) signature.prehashed = true;
  else if (raw.compare(0, 2, "Ed") != 0) return fail("The update’s signature uses an unknown algorithm.");
  std::memcpy(signature.key_id.data(), raw.data() + 2, 8);
  std::memcpy(signature.signature.data(), raw.data() + 10, 64);
  signature.trusted_comment = lines[2].substr(std::strlen(kTrusted));
  std::string global = base64_decode(lines[3], ok);
  if (!ok || global.size() != 64) return fail("The update’s signature is not a Minisign signature.");
  std::memcpy(signature.global_signature.data(), global.data(), 64);
  return signature;
}

Result<Signature> decode_feed_signature(const std::string& base64) {
  bool ok = false;
  std::string text = base64_decode(base64, ok);
  if (!ok) return fail("The update’s signature is not Base64.");
  return parse_signature(text);
}

Status verify_file(const PublicKey& key, const Signature& signature, const std::filesystem::path& file) {
  if (signature.key_id != key.key_id) return fail("The update was signed with a different key.");
  std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (!ed25519_verify(key, signature.global_signature.data(), global.data(), global.size()))
    return fail("The update’s trusted comment does not match its signature.");
  auto message = file_message(file, signature.prehashed);
  if (!message) return fail(message.error());
  if (!ed25519_verify(key, signature.signature.data(), message->data(), message->size()))
    return fail("The update’s signature does not match the downloaded file.");
  return {};
}

}  // namespace tt::update
