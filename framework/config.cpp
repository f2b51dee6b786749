#include "framework/config.h"

namespace tt::fw {

namespace {

using nlohmann::json;

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// "http://127.0.0.1:47900/" → "127.0.0.1:47900"
std::string host_of(const std::string& origin) {
  auto start = origin.find("://");
  std::string host = start == std::string::npos ? origin : origin.substr(start + 3);
  return host.substr(0, host.find('/'));
}

Result<WindowOptions> window_options(const json& w) {
  if (!w.is_object() || !w.contains("label") || !w["label"].is_string()) return fail("a start window needs a label");
  WindowOptions o;
  auto text = [&](const char* key, std::string& field) {
    if (w.contains(key)) field = w[key].get<std::string>();
  };
  auto flag = [&](const char* key, bool& field) {
    if (w.contains(key)) field = w[key].get<bool>();
  };
  try {
    text("label", o.label);
    text("page", o.page);
    text("title", o.title);
    if (w.contains("width")) o.inner_size.width = w["width"].get<double>();
    if (w.contains("height")) o.inner_size.height = w["height"].get<double>();
    if (w.contains("min_width") || w.contains("min_height"))
      o.min_inner_size = LogicalSize{w.value("min_width", 0.0), w.value("min_height", 0.0)};
    if (w.contains("max_width") || w.contains("max_height"))
      o.max_inner_size = LogicalSize{w.value("max_width", 1e9), w.value("max_height", 1e9)};
    flag("center", o.center);
    flag("visible", o.visible);
    flag("resizable", o.resizable);
    flag("maximizable", o.maximizable);
    flag("minimizable", o.minimizable);
    flag("closable", o.closable);
    flag("decorations", o.decorations);
    flag("transparent", o.transparent);
    flag("shadow", o.shadow);
    flag("always_on_top", o.always_on_top);
    flag("always_on_bottom", o.always_on_bottom);
    flag("visible_on_all_workspaces", o.visible_on_all_workspaces);
    flag("skip_taskbar", o.skip_taskbar);
    flag("focus_on_show", o.focus_on_show);
    flag("focusable", o.focusable);
    flag("accept_first_mouse", o.accept_first_mouse);
    flag("hidden_title", o.hidden_title);
    flag("background_throttling", o.background_throttling);
    flag("file_drop", o.file_drop);
    if (w.value("title_bar", "visible") == "overlay") o.title_bar_style = TitleBarStyle::Overlay;
  } catch (const json::exception& error) {
    return fail("start window " + o.label + ": " + error.what());
  }
  return o;
}

// "{service_host}" and "{service_origin}" take the service's host and origin.
Result<std::vector<std::string>> texts(const json& list, const std::string& service_host,
                                       const std::string& service_origin = {}) {
  std::vector<std::string> out;
  if (!list.is_array()) return fail("expected a list of texts");
  for (const auto& item : list) {
    if (!item.is_string()) return fail("expected a list of texts");
    out.push_back(replace_all(replace_all(item.get<std::string>(), "{service_host}", service_host), "{service_origin}",
                              service_origin));
  }
  return out;
}

}  // namespace

Result<Context> parse_context(const std::string& config_json, const std::string& capability_json,
                              const std::string& service_origin, const AssetTable* assets) {
  json config = json::parse(config_json, nullptr, false);
  json capability = json::parse(capability_json, nullptr, false);
  if (!config.is_object()) return fail("the application configuration is not a JSON object");
  if (capability.is_discarded()) return fail("the capability is not JSON");
  const std::string host = host_of(service_origin);
  Context context;
  context.assets = assets;
  context.info = {config.value("product_name", ""), config.value("version", ""), config.value("identifier", "")};
  if (context.info.name.empty() || context.info.version.empty() || context.info.identifier.empty())
    return fail("the application configuration needs a product name, a version and an identifier");
  for (const auto& w : config.value("start_windows", json::array())) {
    auto options = window_options(w);
    if (!options) return options.failure();
    context.windows.push_back(std::move(*options));
  }
  std::string policy;
  for (const auto& directive : config.value("page_policy", json::array())) {
    auto sources = texts(directive, host);
    if (!sources || sources->empty()) return fail("a page policy directive must be a list of texts");
    if (!policy.empty()) policy += "; ";
    for (std::size_t i = 0; i < sources->size(); ++i) policy += (i ? " " : "") + (*sources)[i];
  }
  context.security_policy = policy;
  auto scope = texts(config.value("local_files", json::array()), host);
  auto schemes = texts(config.value("deep_link_schemes", json::array()), host);
  auto updates = config.value("updates", json::object());
  std::string origin = service_origin;
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  auto endpoints = texts(updates.value("endpoints", json::array()), host, origin);
  if (!scope || !schemes || !endpoints) return fail("the application configuration has a malformed list");
  context.local_file_scope = std::move(*scope);
  context.deep_link_schemes = std::move(*schemes);
  context.update_endpoints = std::move(*endpoints);
  auto resolved = parse_capability(capability);
  if (!resolved) return resolved.failure();
  context.capability = std::move(*resolved);
  return context;
}

}  // namespace tt::fw
