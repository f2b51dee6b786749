#include "src/bridge/safari_reader.h"

#include <map>

#include "platform/shared_defaults.h"
#include "src/bridge/safari_group.h"
#include "src/bridge/tab_records.h"
#include "src/db/store.h"

namespace tt::bridge::safari {
namespace {

std::string text_of(const Json& dictionary, const char* key) {
  auto it = dictionary.find(key);
  return it != dictionary.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Runs `write` on the store under its lock; a missing or unavailable store writes nothing.
template <typename Write>
void store_record(fw::App& app, Write&& write) {
  auto db = app.state<db::Db>();
  if (!db) return;
  (void)db->with([&](db::Connection& connection) { return write(connection); });
}

// Reads an "openTabs" record keeping only the origin and title of each item: the record holds the
// items as the extension sent them, perhaps millions, and nothing else of them is used.
class OpenTabsReader : public SaxHandlerBase {
 public:

  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(number_integer_t) { return true; }
  bool number_unsigned(number_unsigned_t) { return true; }
  bool number_float(number_float_t, const string_t&) { return true; }
  bool string(string_t& text) {
    if (depth_ == kItem && (key_ == "origin" || key_ == "title")) item_[key_] = std::move(text);
    return true;
  }
  bool start_object(std::size_t) {
    if (!rules_.open(true)) return false;
    if (++depth_ == kItem && in_tabs_) item_ = Item{};
    return true;
  }
  bool key(string_t& key) {
    if (!rules_.key(key)) return false;
    key_ = std::move(key);
    return true;
  }
  bool end_object() {
    rules_.close(true);
    if (depth_-- == kItem && in_tabs_ && !item_["origin"].empty())
      kept_.push_back({{"origin", std::move(item_["origin"])}, {"title", std::move(item_["title"])}});
    return true;
  }
  bool start_array(std::size_t) {
    if (!rules_.open(false)) return false;
    if (++depth_ == kTabs && key_ == "tabs") in_tabs_ = found_ = true;
    return true;
  }
  bool end_array() {
    rules_.close(false);
    if (depth_-- == kTabs) in_tabs_ = false;
    return true;
  }

  // Nothing when the record has no "tabs" array.
  std::optional<Json> take() { return found_ ? std::optional<Json>(std::move(kept_)) : std::nullopt; }

 private:
  using Item = std::map<std::string, std::string>;
  // Depths in the record {"tabs": [{"origin": …, "title": …}, …]}.
  static constexpr int kTabs = 2;
  static constexpr int kItem = 3;

  StrictRules rules_;
  int depth_ = 0;
  std::string key_;
  bool in_tabs_ = false;
  bool found_ = false;
  Item item_;
  Json kept_ = Json::array();
};

}  // namespace

void watch(fw::App& app, const platform::Backends& backends) {
  fw::App* handle = &app;
  backends.observe_shared_signal(kTabChanged, [handle] { on_change(handle); });
  backends.observe_shared_signal(kTabsChanged, [handle] { on_tabs_change(handle); });
}

std::optional<std::pair<std::string, std::string>> read_tab() {
  auto defaults = platform::open_shared_defaults(kSuite);
  if (!defaults) return std::nullopt;
  auto record = defaults->dictionary(kActiveTabKey);
  if (!record) return std::nullopt;
  return std::pair(text_of(*record, "url"), text_of(*record, "title"));
}

std::optional<Json> read_tabs() {
  auto defaults = platform::open_shared_defaults(kSuite);
  if (!defaults) return std::nullopt;
  auto record = defaults->text(kOpenTabsKey);
  if (!record) return std::nullopt;
  OpenTabsReader reader;
  const char* reached = nullptr;
  if (!strict_sax_parse(*record, reader, &reached)) return std::nullopt;
  return reader.take();
}

void on_change(fw::App* app) {
  if (app == nullptr) return;
  auto tab = read_tab();
  if (!tab) return;
  store_record(*app, [&](db::Connection& c) { return write_tab(c, tab->first, tab->second, kSafariAppKey); });
}

void on_tabs_change(fw::App* app) {
  if (app == nullptr) return;
  auto tabs = read_tabs();
  if (!tabs) return;
  store_record(*app, [&](db::Connection& c) { return write_tabs(c, *tabs, kSafariAppKey); });
}

}  // namespace tt::bridge::safari
