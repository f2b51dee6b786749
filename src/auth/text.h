#pragma once
// Text of answers from outside: bodies in the character set their Content-Type names, and
// UTF-8 with malformed sequences replaced, so every text handed on is valid UTF-8.

#include <string>
#include <string_view>

namespace tt::auth {

// `bytes` as UTF-8, each malformed sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view bytes);

// A response body as UTF-8: a byte-order mark decides the encoding, else the Content-Type's
// charset parameter, else (none named, or not recognised) UTF-8. Malformed input is replaced.
std::string decode_body(std::string_view bytes, std::string_view content_type);

}  // namespace tt::auth
