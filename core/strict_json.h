#pragma once
// A JSON reader for text from other processes and pages: one value, UTF-8 only, bounded depth,
// unique keys.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tt {

using Json = nlohmann::json;

// Deepest nesting of arrays and objects that still parses.
inline constexpr int kMaxJsonDepth = 127;

// The one JSON value of `text`, with whitespace around it allowed (a byte-order mark is not
// whitespace). Fails when the text is not JSON, carries bytes after the value, holds invalid
// UTF-8, nests deeper than kMaxJsonDepth or repeats a key inside one object; a repeated key fails
// with "duplicate field `key`", anything else with "invalid JSON".
Result<Json> read_strict_json(std::string_view text);

// The same value, or nothing.
std::optional<Json> parse_strict(std::string_view text);

// The value types a SAX handler of the parser names, and its refusals: binary values (which JSON
// text never holds) and parse errors stop the parse.
struct SaxHandlerBase {
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  bool binary(binary_t&) { return false; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
};

// The depth and unique-key rules, for readers that keep only part of what they read.
class StrictRules {
 public:
  // False past the depth limit.
  bool open(bool is_object);
  void close(bool is_object);
  // False for a key the innermost object already has.
  bool key(const std::string& key);
  // The key that was repeated, once one was.
  const std::optional<std::string>& duplicate() const { return duplicate_; }

 private:
  int depth_ = 0;
  std::vector<std::set<std::string>> keys_;
  std::optional<std::string> duplicate_;
};

// Where the parser has read up to in the text: a character iterator that leaves its place behind
// on every step, so a SAX handler can take the text of a value from its first to its last event.
class TrackedIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackedIterator(const char* at, const char** reached) : at_(at), reached_(reached) {}
  reference operator*() const { return *at_; }
  TrackedIterator& operator++() {
    *reached_ = ++at_;
    return *this;
  }
  bool operator==(const TrackedIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  const char** reached_;
};

// Runs the SAX handler `sax` over `text` under the reader's rules on the whole text (no NUL, no
// byte-order mark, one value and nothing after it); false when the text breaks them or the
// handler stops. `reached` follows the parser: in start_array it points just past the "[", in
// end_array just past the "]".
template <typename Sax>
bool strict_sax_parse(std::string_view text, Sax& sax, const char** reached) {
  // The parser takes a NUL byte for the end of input, and skips a byte-order mark.
  if (text.find('\0') != std::string_view::npos || text.starts_with("\xEF\xBB\xBF")) return false;
  *reached = text.data();
  try {
    return Json::sax_parse(TrackedIterator(text.data(), reached), TrackedIterator(text.data() + text.size(), reached),
                           &sax, Json::input_format_t::json, true, false);
  } catch (const Json::exception&) {
    return false;
  }
}

}  // namespace tt
