/*
 * Covers the steps around the feed request: feed_url builds the address, parse_release turns the
 * answer into a checked Release, and offered compares its version with the running one. JSON is
 * parsed without exceptions, and every rejected answer comes back as a failure whose text names
 * the field at fault. Nothing is kept between calls.
 */
#include "src/update/feed.h"

#include <cctype>
#include <regex>

#include "src/update/semver.h"

namespace tt::update {

namespace {

using nlohmann::json;

// The search resumes after the inserted text, so a value that contains the pattern is not expanded
// again and the loop ends. The pattern must not be empty.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string percent_encode(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  // Works byte by byte, so a UTF-8 character becomes several escapes. "+" is 0x2B: the high half
  // gives 2, the low half 11, hence "%2B". The unsigned type keeps bytes above 127 valid for
  // isalnum and as table indexes.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

Result<std::string> text_field(const json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  // A null counts as missing, while an empty string is refused below as not a text.
  if (it == object.end() || it->is_null()) return fail("The update feed gives no " + std::string(key) + where + ".");
  if (!it->is_string() || it->get<std::string>().empty())
    return fail("The update feed’s " + std::string(key) + where + " is not a text.");
  return it->get<std::string>();
}

}  // namespace

std::string feed_url(std::string endpoint, const std::string& current_version, const Platform& platform) {
  const std::pair<std::string, std::string> values[] = {{"current_version", current_version},
                                                        {"target", platform.target},
                                                        {"arch", platform.arch},
                                                        {"bundle_type", platform.bundle_type}};
  for (const auto& [name, value] : values) replace_all(endpoint, "%7B%7B" + name + "%7D%7D", percent_encode(value));
  // Encoded values hold no braces, so this second pass finds only placeholders that stood in the
  // endpoint itself.
  for (const auto& [name, value] : values) replace_all(endpoint, "{{" + name + "}}", percent_encode(value));
  return endpoint;
}

std::vector<std::string> platform_keys(const Platform& platform) {
  std::string base = platform.target + "-" + platform.arch;
  return {base + "-" + platform.bundle_type, base};
}

bool is_rfc3339(const std::string& text) {
  static const std::regex pattern(
      R"(^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(\.\d+)?([Zz]|[+-](\d{2}):(\d{2}))$)");
  std::smatch m;
  if (!std::regex_match(text, m, pattern)) return false;
  // Each group read this way is two or four digits, so stoi cannot fail or overflow.
  auto n = [&](int i) { return std::stoi(m[i].str()); };
  int year = n(1), month = n(2), day = n(3);
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked first because it indexes kDays.
  if (month < 1 || month > 12 || day < 1) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // February gets its 29th day in 2000, divisible by 400, but not in 1900.
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
  // Second 60 is allowed, as RFC 3339 has it for leap seconds.
  if (n(4) > 23 || n(5) > 59 || n(6) > 60) return false;
  // Group 9 is matched only for a numeric offset, not for "Z".
  if (m[9].matched && (n(9) > 23 || n(10) > 59)) return false;
  return true;
}

Result<Release> parse_release(const std::string& body, const Platform& platform) {
  json manifest = json::parse(body, nullptr, false);
  if (manifest.is_discarded()) return fail("The update feed’s answer is not JSON.");
  if (!manifest.is_object()) return fail("The update feed’s answer is not a JSON object.");
  Release release;
  release.raw = manifest;
  auto version = text_field(manifest, "version", "");
  if (!version) return fail(version.error());
  release.version = *version;
  // text_field refused an empty text, so the first character exists. "v1.2.0" becomes "1.2.0"; the
  // error below still quotes the feed's own spelling.
  if (release.version[0] == 'v') release.version.erase(0, 1);
  if (!parse_semver(release.version)) return fail("The update feed’s version " + *version + " is not a semantic version.");
  if (auto notes = manifest.find("notes"); notes != manifest.end() && !notes->is_null()) {
    if (!notes->is_string()) return fail("The update feed’s notes are not a text.");
    release.notes = notes->get<std::string>();
  }
  if (auto date = manifest.find("pub_date"); date != manifest.end() && !date->is_null()) {
    if (!date->is_string() || !is_rfc3339(date->get<std::string>()))
      return fail("The update feed’s pub_date is not an RFC 3339 date.");
    release.pub_date = date->get<std::string>();
  }
  // Without "platforms" the url and signature are read from the top level. Once "platforms"
  // exists, only a matching entry counts, and there is no way back to the top level.
  const json* source = &manifest;
  std::string where;
  if (auto platforms = manifest.find("platforms"); platforms != manifest.end()) {
    if (!platforms->is_object()) return fail("The update feed’s platforms are not an object.");
    source = nullptr;
    // The first key found wins, even if its entry turns out incomplete: a "linux-x86_64-app" entry
    // without a url fails and does not fall back to "linux-x86_64".
    for (const auto& key : platform_keys(platform)) {
      if (auto entry = platforms->find(key); entry != platforms->end()) {
        if (!entry->is_object()) return fail("The update feed’s platform " + key + " is not an object.");
        // Points into manifest, which must stay unchanged until url and signature are read.
        source = &*entry;
        where = " for " + key;
        break;
      }
    }
    if (!source) return fail("The update feed has no release for " + platform_keys(platform).back() + ".");
  }
  auto url = text_field(*source, "url", where);
  if (!url) return fail(url.error());
  auto signature = text_field(*source, "signature", where);
  if (!signature) return fail(signature.error());
  release.url = *url;
  release.signature = *signature;
  return release;
}

Result<std::optional<Release>> offered(Release release, const std::string& current_version) {
  auto current = parse_semver(current_version);
  if (!current) return fail("The running version " + current_version + " is not a semantic version.");
  auto next = parse_semver(release.version);
  if (!next) return fail("The update feed’s version " + release.version + " is not a semantic version.");
  // An equal or older version is a success without a release, not an error.
  if (compare(*next, *current) <= 0) return std::optional<Release>();
  return std::optional<Release>(std::move(release));
}

}  // namespace tt::update
