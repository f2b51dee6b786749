#include "src/watch/site_key.h"

#include <idn2.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/owned.h"

// A subset of the WHATWG basic URL parser (no base URL): only what decides the serialised host and
// the path segments; credentials, port, query and fragment are checked or skipped, never kept.

namespace tt::watch {
namespace {

using std::optional;
using std::string;
using std::string_view;

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

string lower_ascii(string_view s) {
  string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool iequals(string_view a, string_view b) { return lower_ascii(a) == b; }

bool is_special(string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

// Leading and trailing C0 controls and spaces go, and so does every tab and newline.
string clean_input(string_view in) {
  size_t begin = 0, end = in.size();
  while (begin < end && static_cast<unsigned char>(in[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(in[end - 1]) <= 0x20) --end;
  string out;
  out.reserve(end - begin);
  for (size_t i = begin; i < end; ++i)
    if (in[i] != '\t' && in[i] != '\n' && in[i] != '\r') out += in[i];
  return out;
}

void percent_encode(string& out, unsigned char c) {
  static const char* digits = "0123456789ABCDEF";
  out += '%';
  out += digits[c >> 4];
  out += digits[c & 15];
}

bool in_c0_control_set(unsigned char c) { return c < 0x20 || c > 0x7E; }

bool in_path_set(unsigned char c) {
  return in_c0_control_set(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '?' ||
         c == '`' || c == '{' || c == '}';
}

string percent_decode(string_view s) {
  string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool forbidden_host_char(unsigned char c) {
  switch (c) {
    case 0: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<':
    case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

bool forbidden_domain_char(unsigned char c) {
  return forbidden_host_char(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

std::vector<string_view> split(string_view s, char sep) {
  std::vector<string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == string_view::npos ? string_view::npos : at - start));
    if (at == string_view::npos) return parts;
    start = at + 1;
  }
}

optional<uint64_t> parse_ipv4_number(string_view s) {
  if (s.empty()) return std::nullopt;
  int radix = 10;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    radix = 16;
  } else if (s.size() >= 2 && s[0] == '0') {
    s.remove_prefix(1);
    radix = 8;
  }
  uint64_t value = 0;
  for (char c : s) {
    int digit = hex_value(c);
    if (digit < 0 || digit >= radix) return std::nullopt;
    if (value > (UINT64_MAX >> 8)) value = UINT64_MAX >> 8;  // saturate: already far above any address
    else value = value * radix + digit;
  }
  return value;
}

std::vector<string_view> ipv4_parts(string_view host) {
  auto parts = split(host, '.');
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  return parts;
}

bool ends_in_number(string_view host) {
  auto parts = split(host, '.');
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  string_view last = parts.back();
  if (!last.empty()) {
    bool digits = true;
    for (char c : last) digits = digits && is_digit(c);
    if (digits) return true;
  }
  return parse_ipv4_number(last).has_value();
}

optional<string> parse_ipv4(string_view host) {
  auto parts = ipv4_parts(host);
  if (parts.size() > 4) return std::nullopt;
  std::vector<uint64_t> numbers;
  for (auto part : parts) {
    auto n = parse_ipv4_number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return std::nullopt;
  uint64_t limit = uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  uint64_t address = numbers.back();
  for (size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!out.empty()) out += '.';
    out += std::to_string((address >> shift) & 255);
  }
  return out;
}

optional<std::array<uint16_t, 8>> parse_ipv6(string_view in) {
  std::array<uint16_t, 8> address{};
  int piece = 0, compress = -1;
  size_t p = 0;
  auto at = [&](size_t i) -> char { return i < in.size() ? in[i] : '\0'; };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    compress = ++piece;
  }
  while (p < in.size()) {
    if (piece == 8) return std::nullopt;
    if (at(p) == ':') {
      if (compress != -1) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && p < in.size() && hex_value(at(p)) >= 0) {
      value = value * 16 + hex_value(at(p));
      ++p;
      ++length;
    }
    if (at(p) == '.' && p < in.size()) {
      if (length == 0) return std::nullopt;
      p -= length;
      if (piece > 6) return std::nullopt;
      int seen = 0;
      while (p < in.size()) {
        int part = -1;
        if (seen > 0) {
          if (at(p) == '.' && seen < 4) ++p;
          else return std::nullopt;
        }
        if (!is_digit(at(p)) || p >= in.size()) return std::nullopt;
        while (p < in.size() && is_digit(at(p))) {
          int n = at(p) - '0';
          if (part == -1) part = n;
          else if (part == 0) return std::nullopt;
          else part = part * 10 + n;
          if (part > 255) return std::nullopt;
          ++p;
        }
        address[piece] = static_cast<uint16_t>(address[piece] * 0x100 + part);
        ++seen;
        if (seen == 2 || seen == 4) ++piece;
      }
      if (seen != 4) return std::nullopt;
      break;
    }
    if (p < in.size() && at(p) == ':') {
      ++p;
      if (p >= in.size()) return std::nullopt;
    } else if (p < in.size()) {
      return std::nullopt;
    }
    address[piece++] = static_cast<uint16_t>(value);
  }
  if (compress != -1) {
    int swaps = piece - compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

string serialize_ipv6(const std::array<uint16_t, 8>& address) {
  int compress = -1, best = 1;
  for (int i = 0; i < 8;) {
    int run = 0;
    while (i + run < 8 && address[i + run] == 0) ++run;
    if (run > best) {
      best = run;
      compress = i;
    }
    i += run ? run : 1;
  }
  static const char* digits = "0123456789abcdef";
  string out = "[";
  bool skipping = false;
  for (int i = 0; i < 8; ++i) {
    if (skipping && address[i] == 0) continue;
    skipping = false;
    if (compress == i) {
      out += i == 0 ? "::" : ":";
      skipping = true;
      continue;
    }
    string piece;
    for (unsigned v = address[i]; v; v >>= 4) piece.insert(piece.begin(), digits[v & 15]);
    out += piece.empty() ? "0" : piece;
    if (i != 7) out += ':';
  }
  return out + "]";
}

optional<string> domain_to_ascii(const string& domain) {
  bool ascii = true;
  for (char c : domain) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  string lowered = lower_ascii(domain);
  if (ascii) {
    bool punycode = false;
    for (auto label : split(lowered, '.')) punycode = punycode || label.substr(0, 4) == "xn--";
    if (!punycode) return lowered;
  }
  char* out = nullptr;
  const bool converted = idn2_to_ascii_8z(lowered.c_str(), &out, IDN2_NONTRANSITIONAL) == IDN2_OK;
  Owned<char, idn2_free> owned(out);
  if (!converted || !owned || !*owned) return std::nullopt;
  return string(owned.get());
}

optional<string> parse_host(string_view input, bool special) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']') return std::nullopt;
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    return serialize_ipv6(*address);
  }
  if (!special) {
    string out;
    for (unsigned char c : input) {
      if (forbidden_host_char(c)) return std::nullopt;
      if (in_c0_control_set(c)) percent_encode(out, c);
      else out += static_cast<char>(c);
    }
    return out;
  }
  auto ascii = domain_to_ascii(percent_decode(input));
  if (!ascii) return std::nullopt;
  for (unsigned char c : *ascii)
    if (forbidden_domain_char(c)) return std::nullopt;
  if (ends_in_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

bool is_drive_letter(string_view s) { return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|'); }

bool single_dot(string_view s) { return s == "." || iequals(s, "%2e"); }
bool double_dot(string_view s) {
  return s == ".." || iequals(s, ".%2e") || iequals(s, "%2e.") || iequals(s, "%2e%2e");
}

// The path segments after the host; `rest` starts at the path (or query, fragment, end).
std::vector<string> parse_path(string_view rest, bool special, bool file) {
  std::vector<string> segments;
  rest = rest.substr(0, rest.find_first_of("?#"));
  auto separator = [&](char c) { return c == '/' || (special && c == '\\'); };
  if (!rest.empty() && separator(rest.front())) rest.remove_prefix(1);
  else if (rest.empty() && !special) return segments;
  size_t start = 0;
  for (;;) {
    size_t end = start;
    while (end < rest.size() && !separator(rest[end])) ++end;
    string_view raw = rest.substr(start, end - start);
    if (double_dot(raw)) {
      bool keep_drive = file && segments.size() == 1 && segments[0].size() == 2 && is_alpha(segments[0][0]) &&
                        segments[0][1] == ':';
      if (!segments.empty() && !keep_drive) segments.pop_back();
    } else if (!single_dot(raw)) {
      string segment;
      for (unsigned char c : raw) {
        if (in_path_set(c)) percent_encode(segment, c);
        else segment += static_cast<char>(c);
      }
      if (file && segments.empty() && is_drive_letter(segment)) segment[1] = ':';
      segments.push_back(std::move(segment));
    }
    if (end >= rest.size()) return segments;
    start = end + 1;
  }
}

struct HostAndRest {
  string host;
  string_view rest;
};

// The authority after "//" (special URLs: after any run of slashes): credentials, host and port.
optional<HostAndRest> parse_authority(string_view s, bool special) {
  size_t end = s.find_first_of(special ? "/\\?#" : "/?#");
  string_view authority = s.substr(0, end);
  string_view rest = end == string_view::npos ? string_view{} : s.substr(end);
  size_t at = authority.rfind('@');
  if (at != string_view::npos) {
    authority.remove_prefix(at + 1);
    if (authority.empty()) return std::nullopt;
  }
  bool in_brackets = false;
  size_t colon = string_view::npos;
  for (size_t i = 0; i < authority.size() && colon == string_view::npos; ++i) {
    if (authority[i] == '[') in_brackets = true;
    else if (authority[i] == ']') in_brackets = false;
    else if (authority[i] == ':' && !in_brackets) colon = i;
  }
  string_view host = authority.substr(0, colon);
  if (colon != string_view::npos) {
    if (host.empty()) return std::nullopt;
    string_view port = authority.substr(colon + 1);
    uint32_t value = 0;
    for (char c : port) {
      if (!is_digit(c)) return std::nullopt;
      value = value * 10 + (c - '0');
      if (value > 65535) return std::nullopt;
    }
  }
  if (special && host.empty()) return std::nullopt;
  auto parsed = parse_host(host, special);
  if (!parsed) return std::nullopt;
  return HostAndRest{*parsed, rest};
}

// File URLs take their host from "//host" without credentials or port.
optional<HostAndRest> parse_file_host(string_view s) {
  auto slash = [](char c) { return c == '/' || c == '\\'; };
  if (s.size() < 2 || !slash(s[0]) || !slash(s[1])) return HostAndRest{"", s};
  s.remove_prefix(2);
  size_t end = s.find_first_of("/\\?#");
  string_view buffer = s.substr(0, end);
  string_view rest = end == string_view::npos ? string_view{} : s.substr(end);
  if (is_drive_letter(buffer) || buffer.empty()) return HostAndRest{"", s};
  auto host = parse_host(buffer, true);
  if (!host) return std::nullopt;
  if (*host == "localhost") host->clear();
  return HostAndRest{*host, rest};
}

}  // namespace

std::string site_key(std::string_view address) {
  string input = clean_input(address);
  string_view s = input;
  if (s.empty() || !is_alpha(s[0])) return "";
  size_t colon = 1;
  while (colon < s.size() && (is_alpha(s[colon]) || is_digit(s[colon]) || s[colon] == '+' ||
                              s[colon] == '-' || s[colon] == '.'))
    ++colon;
  if (colon >= s.size() || s[colon] != ':') return "";
  string scheme = lower_ascii(s.substr(0, colon));
  s.remove_prefix(colon + 1);
  bool special = is_special(scheme);
  bool file = scheme == "file";

  optional<HostAndRest> found;
  if (file) {
    found = parse_file_host(s);
  } else if (special) {
    while (!s.empty() && (s.front() == '/' || s.front() == '\\')) s.remove_prefix(1);
    found = parse_authority(s, true);
  } else if (s.size() >= 2 && s[0] == '/' && s[1] == '/') {
    found = parse_authority(s.substr(2), false);
  }
  if (!found || found->host.empty()) return "";

  string host = found->host;
  if (host.rfind("www.", 0) == 0) host.erase(0, 4);
  string key = lower_ascii(host);
  for (const auto& segment : parse_path(found->rest, special, file))
    if (!segment.empty()) return key + "/" + lower_ascii(segment);
  return key;
}

}  // namespace tt::watch
