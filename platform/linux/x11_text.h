#pragma once
// X text properties as UTF-8: UTF8_STRING as it is, STRING (ISO Latin-1 by the X conventions) and
// COMPOUND_TEXT converted by Xlib's text-property conversion. Bytes that are not valid in their
// stated encoding, and any other type, give no text. One decoder per thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct _XDisplay;

namespace tt::platform::x11 {

class TextDecoder {
 public:
  TextDecoder();
  ~TextDecoder();
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  // `type` is the property's type atom as the server named it.
  std::optional<std::string> utf8(std::uint32_t type, const std::string& bytes);

 private:
  struct Closer {
    void operator()(_XDisplay* display) const;
  };
  _XDisplay* display();

  std::unique_ptr<_XDisplay, Closer> display_;
};

// Whether every byte is Latin-1 text: printable characters, tab or newline.
bool valid_latin1(const std::string& bytes);

}  // namespace tt::platform::x11
