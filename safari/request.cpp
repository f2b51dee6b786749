#include "safari/request.h"

#include <string>
#include <vector>

#include "core/strict_json.h"
#include "safari/handler.h"

namespace tt::safari {
namespace {

// What a value stands for on the way to the message.
enum class Role { Request, InputItems, FirstItem, UserInfo, Message, Tabs, Tab, Other };

struct Frame {
  Role role;
  bool is_object;
  std::string key;      // of the member being read, in an object
  std::size_t next = 0;  // index of the next element, in an array
};

class RequestReader : public SaxHandlerBase {
 public:

  explicit RequestReader(const char** reached) : reached_(reached) {}

  bool null() { return scalar(nullptr); }
  bool boolean(bool) { return scalar(nullptr); }
  bool number_integer(number_integer_t) { return scalar(nullptr); }
  bool number_unsigned(number_unsigned_t) { return scalar(nullptr); }
  bool number_float(number_float_t, const string_t&) { return scalar(nullptr); }
  bool string(string_t& text) { return scalar(std::move(text)); }

  bool start_object(std::size_t) {
    const Role role = child_role(true);
    if (role == Role::Message) request_.message = Json::object();
    return open(role, true);
  }
  bool key(string_t& key) {
    if (!rules_.key(key)) return false;
    frames_.back().key = std::move(key);
    return true;
  }
  bool end_object() { return close(true); }
  bool start_array(std::size_t) {
    const Role role = child_role(false);
    if (role == Role::Tabs) tabs_start_ = *reached_ - 1;
    return open(role, false);
  }
  bool end_array() {
    if (frames_.back().role == Role::Tabs && tabs_are_dictionaries_)
      request_.tabs = std::string_view(tabs_start_, static_cast<std::size_t>(*reached_ - tabs_start_));
    return close(false);
  }

  Request take() { return std::move(request_); }

 private:
  // The role of the value that starts now, in the place where it stands.
  Role child_role(bool is_object) {
    if (frames_.empty()) return Role::Request;
    Frame& parent = frames_.back();
    const std::size_t index = parent.is_object ? 0 : parent.next++;
    switch (parent.role) {
      case Role::Request: return parent.key == "inputItems" && !is_object ? Role::InputItems : Role::Other;
      case Role::InputItems: return index == 0 && is_object ? Role::FirstItem : Role::Other;
      case Role::FirstItem: return parent.key == "userInfo" && is_object ? Role::UserInfo : Role::Other;
      case Role::UserInfo: return parent.key == kMessageKey && is_object ? Role::Message : Role::Other;
      case Role::Message: return parent.key == "tabs" && !is_object ? Role::Tabs : Role::Other;
      case Role::Tabs:
        if (!is_object) tabs_are_dictionaries_ = false;
        return Role::Tab;
      default: return Role::Other;
    }
  }
  bool scalar(Json value) {
    if (frames_.empty()) return true;
    Frame& parent = frames_.back();
    if (parent.role == Role::Tabs) tabs_are_dictionaries_ = false;
    if (!parent.is_object) ++parent.next;
    if (parent.role == Role::Message && parent.key != "tabs") request_.message[parent.key] = std::move(value);
    return true;
  }
  bool open(Role role, bool is_object) {
    if (!rules_.open(is_object)) return false;
    // A message member that is a container is no text.
    if (!frames_.empty() && frames_.back().role == Role::Message && frames_.back().key != "tabs")
      request_.message[frames_.back().key] = nullptr;
    frames_.push_back({role, is_object, {}, 0});
    return true;
  }
  bool close(bool is_object) {
    rules_.close(is_object);
    frames_.pop_back();
    return true;
  }

  const char** reached_;
  StrictRules rules_;
  std::vector<Frame> frames_;
  Request request_;
  const char* tabs_start_ = nullptr;
  bool tabs_are_dictionaries_ = true;
};

}  // namespace

std::optional<Request> read_request(std::string_view text) {
  const char* reached = nullptr;
  RequestReader reader(&reached);
  if (!strict_sax_parse(text, reader, &reached)) return std::nullopt;
  return reader.take();
}

}  // namespace tt::safari
