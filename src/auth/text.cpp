#include "src/auth/text.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <vector>

#include "core/owned.h"

namespace tt::auth {
namespace {

const char kReplacement[] = "\xEF\xBF\xBD";

// Length of a complete sequence starting at `i`, or 0 with `skip` set to the malformed part.
std::size_t sequence_length(std::string_view s, std::size_t i, std::size_t& skip) {
  auto b = static_cast<unsigned char>(s[i]);
  std::size_t need = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) need = 1;
  else if (b == 0xE0) need = 2, lo = 0xA0;
  else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) need = 2;
  else if (b == 0xED) need = 2, hi = 0x9F;
  else if (b == 0xF0) need = 3, lo = 0x90;
  else if (b >= 0xF1 && b <= 0xF3) need = 3;
  else if (b == 0xF4) need = 3, hi = 0x8F;
  std::size_t j = i + 1;
  for (std::size_t k = 0; k < need; ++k, ++j) {
    if (j >= s.size()) break;
    auto c = static_cast<unsigned char>(s[j]);
    if (c < lo || c > hi) break;
    lo = 0x80, hi = 0xBF;
  }
  if (need > 0 && j - i == need + 1) return need + 1;
  skip = j - i;
  return 0;
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string charset_of(std::string_view content_type) {
  std::size_t semicolon = content_type.find(';');
  while (semicolon != std::string_view::npos) {
    content_type.remove_prefix(semicolon + 1);
    semicolon = content_type.find(';');
    std::string_view param = trim(content_type.substr(0, semicolon));
    std::size_t equals = param.find('=');
    if (equals == std::string_view::npos || lower(trim(param.substr(0, equals))) != "charset") {
      continue;
    }
    std::string_view value = trim(param.substr(equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    return lower(value);
  }
  return "";
}

// The converter name for a charset label, or "" for UTF-8 and for labels not worth trying.
std::string converter_for(const std::string& label) {
  static const char* const kUtf8[] = {"utf-8", "utf8", "unicode-1-1-utf-8"};
  static const char* const kWestern[] = {"iso-8859-1", "iso_8859-1", "latin1", "l1", "us-ascii",
                                         "ascii", "cp1252", "windows-1252"};
  if (label.empty() || std::find(std::begin(kUtf8), std::end(kUtf8), label) != std::end(kUtf8)) {
    return "";
  }
  if (std::find(std::begin(kWestern), std::end(kWestern), label) != std::end(kWestern)) {
    return "WINDOWS-1252";
  }
  if (label == "utf-16" || label == "utf-16le") return "UTF-16LE";
  bool plain = std::all_of(label.begin(), label.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == ':';
  });
  return plain ? label : "";
}

// Converts with iconv into `out`, replacing what it cannot convert; false for an unknown converter.
bool convert(std::string_view bytes, const std::string& from, std::string& out) {
  iconv_t opened = iconv_open("UTF-8", from.c_str());
  if (opened == reinterpret_cast<iconv_t>(-1)) return false;
  Owned<void, iconv_close> converter(opened);
  iconv_t cd = converter.get();
  std::vector<char> buffer(4096);
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  while (in_left > 0) {
    char* dst = buffer.data();
    std::size_t dst_left = buffer.size();
    std::size_t rc = iconv(cd, &in, &in_left, &dst, &dst_left);
    out.append(buffer.data(), static_cast<std::size_t>(dst - buffer.data()));
    if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    out += kReplacement;
    ++in, --in_left;
  }
  return true;
}

}  // namespace

std::string valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      out += bytes[i++];
      continue;
    }
    std::size_t skip = 1;
    if (std::size_t n = sequence_length(bytes, i, skip)) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      out += kReplacement;
      i += skip;
    }
  }
  return out;
}

std::string decode_body(std::string_view bytes, std::string_view content_type) {
  std::string converter;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    bytes.remove_prefix(3);
  } else if (bytes.substr(0, 2) == "\xFF\xFE") {
    bytes.remove_prefix(2), converter = "UTF-16LE";
  } else if (bytes.substr(0, 2) == "\xFE\xFF") {
    bytes.remove_prefix(2), converter = "UTF-16BE";
  } else {
    converter = converter_for(charset_of(content_type));
  }
  std::string out;
  if (!converter.empty() && convert(bytes, converter, out)) return out;
  return valid_utf8(bytes);
}

}  // namespace tt::auth
