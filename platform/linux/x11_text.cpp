#include "platform/linux/x11_text.h"

#include "platform/linux/x11_session.h"

// Xlib last: its macros (Status, None) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tt::platform::x11 {

TextDecoder::TextDecoder() = default;
TextDecoder::~TextDecoder() = default;

void TextDecoder::Closer::operator()(_XDisplay* display) const { XCloseDisplay(display); }

_XDisplay* TextDecoder::display() {
  if (!display_) display_.reset(XOpenDisplay(nullptr));
  return display_.get();
}

bool valid_latin1(const std::string& bytes) {
  for (unsigned char c : bytes) {
    bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    if (control && c != '\t' && c != '\n') return false;
  }
  return true;
}

std::optional<std::string> TextDecoder::utf8(std::uint32_t type, const std::string& bytes) {
  Display* d = display();
  if (!d) return std::nullopt;
  if (type == XInternAtom(d, "UTF8_STRING", False)) return valid_utf8(bytes) ? std::optional(bytes) : std::nullopt;
  bool latin1 = type == XA_STRING;
  if (!latin1 && type != XInternAtom(d, "COMPOUND_TEXT", False)) return std::nullopt;
  if (latin1 && !valid_latin1(bytes)) return std::nullopt;
  if (bytes.empty()) return std::string();
  XTextProperty property{reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())), type, 8, bytes.size()};
  char** list = nullptr;
  int count = 0;
  // A positive answer counts characters that had no UTF-8 form: the text is refused.
  int status = Xutf8TextPropertyToTextList(d, &property, &list, &count);
  std::optional<std::string> text;
  if (status == Success) {
    text.emplace();
    for (int i = 0; i < count; ++i) *text += list[i];
  }
  if (list) XFreeStringList(list);
  if (text && !valid_utf8(*text)) return std::nullopt;
  return text;
}

}  // namespace tt::platform::x11
