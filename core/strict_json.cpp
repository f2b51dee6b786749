#include "core/strict_json.h"

#include <set>
#include <string>
#include <vector>

namespace tt {
namespace {

// Builds the value from the parser's events and stops the parse at the first event it refuses.
class StrictBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool v) { return put(Json(v)); }
  bool number_integer(number_integer_t v) { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) { return put(Json(v)); }
  bool string(string_t& v) { return put(Json(std::move(v))); }
  bool binary(binary_t&) { return false; }

  bool start_object(std::size_t) { return open(Json::object()); }
  bool key(string_t& k) {
    if (!keys_.back().insert(k).second) {
      duplicate_ = std::move(k);
      return false;
    }
    key_ = std::move(k);
    return true;
  }
  bool end_object() {
    keys_.pop_back();
    return close();
  }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  Json take() { return std::move(root_); }
  const std::optional<std::string>& duplicate() const { return duplicate_; }

 private:
  // Places a finished value into the open container (or as the root) and returns where it went.
  Json* place(Json value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    return &(parent[key_] = std::move(value));
  }
  bool put(Json value) {
    place(std::move(value));
    return true;
  }
  bool open(Json container) {
    if (static_cast<int>(stack_.size()) >= kMaxJsonDepth) return false;
    const bool is_object = container.is_object();
    stack_.push_back(place(std::move(container)));
    if (is_object) keys_.emplace_back();
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  Json root_;
  std::vector<Json*> stack_;
  std::vector<std::set<std::string>> keys_;
  std::string key_;
  std::optional<std::string> duplicate_;
};

}  // namespace

Result<Json> read_strict_json(std::string_view text) {
  // The parser takes a NUL byte for the end of input, and skips a byte-order mark; valid JSON
  // holds neither.
  if (text.find('\0') != std::string_view::npos || text.starts_with("\xEF\xBB\xBF")) return fail("invalid JSON");
  StrictBuilder builder;
  bool ok = false;
  try {
    ok = Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, true, false);
  } catch (const Json::exception&) {
    return fail("invalid JSON");
  }
  if (builder.duplicate()) return fail("duplicate field `" + *builder.duplicate() + "`");
  if (!ok) return fail("invalid JSON");
  return builder.take();
}

std::optional<Json> parse_strict(std::string_view text) {
  auto value = read_strict_json(text);
  if (!value) return std::nullopt;
  return std::move(*value);
}

}  // namespace tt
