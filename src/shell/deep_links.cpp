/*
 * Turns a link into a checked entry record and hands it to the popover. The text is cut into
 * scheme, host, path and query, the query pairs are decoded and validated, and the result is kept
 * as JSON in the single `PendingLink` slot. The "entry:link" event carries no data; it only
 * announces that the slot is filled. While an entry form is open the event is held back, and
 * `release_waiting_link` sends it later if the slot still holds a record.
 */
#include "src/shell/deep_links.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>
#include <string_view>
#include <vector>

#include "src/shell/popover_placement.h"
#include "src/shell/session_state.h"
#include "src/shell/session_windows.h"
#include "src/shell/state.h"

namespace tt::shell {
namespace {

constexpr std::string_view kScheme = "tovarin-time";
constexpr std::size_t kNotesLimit = 500;
constexpr std::uint32_t kMaxSeconds = 86400;

bool digits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return !text.empty();
}

int number(std::string_view text) {
  // There is no error check, so callers must pass text that `digits` has accepted and that is
  // short enough for an int; `valid_day` passes four digits at most.
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Form decoding: "+" is a blank, "%" with two hexadecimal digits one byte; anything else as is.
std::string form_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() + 0 && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      // "%41" gives 4 x 16 + 1 = 65, the letter A. The byte need not form valid UTF-8 with its
      // neighbours; "%FF" passes through here.
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      // Skips the two digits; the loop's own step passes the "%". An incomplete "%4" at the end
      // never gets here and stays as typed.
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The first `limit` characters of UTF-8 text, never cutting one apart.
std::string first_characters(const std::string& text, std::size_t limit) {
  std::size_t count = 0, i = 0;
  for (; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character, so only the others are counted. The cut
    // falls at the start of the first character over the limit: with a limit of 1, the bytes C3 A9
    // 61 stop at index 2 and keep both bytes of the first character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (count == limit) break;
      ++count;
    }
  }
  return text.substr(0, i);
}

// A decimal whole number with an optional leading "+", within 32 unsigned bits.
std::optional<std::uint32_t> unsigned_32(std::string_view text) {
  // std::from_chars takes no leading plus, so one is removed. In a query a bare "+" has already
  // become a blank, so only "%2B3600" arrives here with its sign; "+3600" is refused.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (!digits(text)) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits alone do not prove the range: 4294967296 overflows and yields nothing.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Splits before decoding, so an encoded "%26" or "%3D" stays inside its key or value. Only the
// first "=" separates: "a=b=c" gives the value "b=c". Empty parts, as in "a=1&&b=2", are skipped.
std::vector<std::pair<std::string, std::string>> query_pairs(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (part.empty()) continue;
    const auto eq = part.find('=');
    pairs.emplace_back(form_decode(part.substr(0, eq)),
                       eq == std::string_view::npos ? std::string() : form_decode(part.substr(eq + 1)));
  }
  return pairs;
}

// Only `a` is lowered, so `b` must already be in lower case. The cast matters because std::tolower
// is undefined for negative char values.
bool lower_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

}  // namespace

bool valid_id(const std::string& text) {
  if (text.empty() || text.size() > 64) return false;
  for (unsigned char c : text)
    if (!std::isalnum(c) && c != '-' && c != '_') return false;
  return true;
}

bool valid_day(const std::string& text) {
  // The length and both dashes are checked first because the substrings below use fixed offsets.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  const std::string_view t(text);
  if (!digits(t.substr(0, 4)) || !digits(t.substr(5, 2)) || !digits(t.substr(8, 2))) return false;
  const int year = number(t.substr(0, 4)), month = number(t.substr(5, 2)), day = number(t.substr(8, 2));
  if (month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // 2024-02-29 passes with 28 + 1 = 29 days. 1900 divides by 100 but not by 400, so its February
  // ends at 28.
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

Result<EntryLink> parse_entry_link(const std::string& text) {
  const std::string_view link(text);
  const auto colon = link.find(':');
  if (colon == std::string_view::npos || !lower_equal(link.substr(0, colon), kScheme))
    return fail("the link is not of the scheme tovarin-time");
  std::string_view rest = link.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return fail("the link has no host");
  rest.remove_prefix(2);
  // The fragment goes first, then the query is split off, and only then is a slash sought. In this
  // order a "?" in the fragment starts no query, and a "/" in the notes is not taken for a path.
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  const auto query_at = rest.find('?');
  const std::string_view before = rest.substr(0, query_at);
  const std::string_view query = query_at == std::string_view::npos ? std::string_view() : rest.substr(query_at + 1);
  const auto slash = before.find('/');
  const std::string_view host = before.substr(0, slash);
  const std::string_view path = slash == std::string_view::npos ? std::string_view() : before.substr(slash);
  // Unlike the scheme, the host is compared exactly, so "Entry" or a host with a port is refused.
  if (host != "entry") return fail("the link's host is not entry");
  if (!path.empty() && path != "/") return fail("the link's path is not empty");

  std::optional<std::string> day, project, activity;
  std::optional<std::uint32_t> seconds;
  std::string notes;
  // Unknown keys are ignored. When a key repeats, an invalid day, project or activity leaves the
  // earlier valid one in place, whereas the last "seconds" decides even if it is invalid, and then
  // the link is refused.
  for (auto& [key, value] : query_pairs(query)) {
    if (key == "day") {
      if (valid_day(value)) day = value;
    } else if (key == "seconds") {
      auto parsed = unsigned_32(value);
      seconds = parsed && *parsed <= kMaxSeconds ? parsed : std::nullopt;
    } else if (key == "notes") {
      notes = first_characters(value, kNotesLimit);
    } else if (key == "project") {
      if (valid_id(value)) project = value;
    } else if (key == "activity") {
      if (valid_id(value)) activity = value;
    }
  }
  if (!day) return fail("the link has no valid day");
  if (!seconds) return fail("the link has no valid seconds");
  return EntryLink{*day, *seconds, std::move(notes), project.value_or(""), std::move(activity)};
}

std::string hand_over_json(const EntryLink& link) {
  nlohmann::json record = {{"activity_id", link.activity ? nlohmann::json(*link.activity) : nlohmann::json(nullptr)},
                           {"day", link.day},
                           {"notes", link.notes},
                           {"project_id", link.project},
                           {"seconds", link.seconds}};
  // With the default handler, dump throws on invalid UTF-8, which decoded notes can contain. The
  // replace handler writes U+FFFD instead.
  return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void handle_deep_link(fw::App& app, const std::string& text, std::ostream& errors) {
  auto link = parse_entry_link(text);
  if (!link) {
    errors << "a link was refused: " << link.error() << "\n";
    return;
  }
  // A link that arrives before sign-in or onboarding is dropped without a message and is not kept
  // for later.
  if (!signed_in(app) || !onboarding_is_done(app)) return;
  // Stored before the event goes out, so the record is in place when the popover hears of it.
  // There is one slot: a newer link replaces a waiting one.
  if (auto pending = app.state<PendingLink>())
    pending->link.with([&](std::optional<std::string>& kept) { kept = hand_over_json(*link); });
  if (entry_is_open(app)) return;  // the form the person is filling in stays; the link waits
  show_timer(app);
  (void)app.emit_to("main", "entry:link", nullptr);
}

void release_waiting_link(fw::App& app) {
  auto pending = app.state<PendingLink>();
  if (!pending) return;
  auto waiting = pending->link.with([](std::optional<std::string>& kept) { return kept.has_value(); });
  // The first test covers getting no answer from the slot at all, the second an empty slot. The
  // record is only looked at, not taken out.
  if (!waiting || !*waiting) return;
  show_timer(app);
  (void)app.emit_to("main", "entry:link", nullptr);
}

}  // namespace tt::shell
