#include "core/strict_json.h"

#include <string>
#include <vector>

namespace tt {
namespace {

// Builds the value from the parser's events and stops the parse at the first event it refuses.
class StrictBuilder : public SaxHandlerBase {
 public:

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool v) { return put(Json(v)); }
  bool number_integer(number_integer_t v) { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) { return put(Json(v)); }
  bool string(string_t& v) { return put(Json(std::move(v))); }

  bool start_object(std::size_t) { return open(Json::object()); }
  bool key(string_t& k) {
    if (!rules_.key(k)) return false;
    key_ = std::move(k);
    return true;
  }
  bool end_object() { return close(true); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() { return close(false); }


  Json take() { return std::move(root_); }
  const std::optional<std::string>& duplicate() const { return rules_.duplicate(); }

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
    if (!rules_.open(container.is_object())) return false;
    stack_.push_back(place(std::move(container)));
    return true;
  }
  bool close(bool is_object) {
    rules_.close(is_object);
    stack_.pop_back();
    return true;
  }

  Json root_;
  std::vector<Json*> stack_;
  StrictRules rules_;
  std::string key_;
};

}  // namespace

bool StrictRules::open(bool is_object) {
  if (depth_ >= kMaxJsonDepth) return false;
  ++depth_;
  if (is_object) keys_.emplace_back();
  return true;
}

void StrictRules::close(bool is_object) {
  --depth_;
  if (is_object) keys_.pop_back();
}

bool StrictRules::key(const std::string& key) {
  if (keys_.back().insert(key).second) return true;
  duplicate_ = key;
  return false;
}

Result<Json> read_strict_json(std::string_view text) {
  StrictBuilder builder;
  const char* reached = nullptr;
  const bool ok = strict_sax_parse(text, builder, &reached);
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
