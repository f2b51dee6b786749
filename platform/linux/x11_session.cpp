#include "platform/linux/x11_session.h"

#include <xcb/res.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace tt::platform::x11 {
namespace {

std::vector<std::string> data_dirs() {
  std::vector<std::string> dirs;
  const char* home = std::getenv("HOME");
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home && *data_home) dirs.push_back(data_home);
  else if (home && *home) dirs.push_back(std::string(home) + "/.local/share");
  const char* list = std::getenv("XDG_DATA_DIRS");
  std::string all = list && *list ? list : "/usr/local/share:/usr/share";
  std::stringstream stream(all);
  for (std::string dir; std::getline(stream, dir, ':');)
    if (!dir.empty()) dirs.push_back(dir);
  return dirs;
}

// The Name of a desktop entry "<id>.desktop" in the applications folders, when one exists.
std::optional<std::string> desktop_entry_name(const std::string& id) {
  if (id.empty() || id.find('/') != std::string::npos || id[0] == '.') return std::nullopt;
  for (const auto& dir : data_dirs()) {
    std::ifstream file(dir + "/applications/" + id + ".desktop");
    if (!file) continue;
    bool in_entry = false;
    std::string name;
    for (std::string line; std::getline(file, line);) {
      if (!line.empty() && line[0] == '[') in_entry = line == "[Desktop Entry]";
      else if (in_entry && line.rfind("Name=", 0) == 0) name = line.substr(5);
    }
    return valid_utf8(name) ? name : std::string();
  }
  return std::nullopt;
}

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::int64_t client_pid(Session& session, xcb_window_t window) {
  xcb_connection_t* c = session.connection();
  xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
  auto reply = take(xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &spec), nullptr));
  if (reply) {
    auto it = xcb_res_query_client_ids_ids_iterator(reply.get());
    for (; it.rem; xcb_res_client_id_value_next(&it)) {
      if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
          xcb_res_client_id_value_value_length(it.data) == 1)
        return *xcb_res_client_id_value_value(it.data);
    }
  }
  return session.cardinal(window, "_NET_WM_PID").value_or(0);
}

}  // namespace

bool is_xwayland(Session& session) {
  xcb_connection_t* c = session.connection();
  if (!c) return false;
  const char* name = "XWAYLAND";
  auto extension = take(xcb_query_extension_reply(c, xcb_query_extension(c, std::strlen(name), name), nullptr));
  if (extension && extension->present) return true;
  (void)take(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 0), nullptr));
  auto devices = take(xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr));
  if (!devices) return false;
  for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem; xcb_input_xi_device_info_next(&it)) {
    std::string device(xcb_input_xi_device_info_name(it.data), xcb_input_xi_device_info_name_length(it.data));
    if (device.rfind("xwayland-", 0) == 0) return true;
  }
  return false;
}

Session::~Session() { close(); }

void Session::close() {
  if (connection_) xcb_disconnect(connection_);
  connection_ = nullptr;
  root_ = 0;
  atoms_.clear();
}

void Session::check() {
  if (connection_ && xcb_connection_has_error(connection_)) close();
}

xcb_connection_t* Session::connection() {
  check();
  if (connection_) return connection_;
  int screen_number = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return nullptr;
  }
  auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) {
    xcb_disconnect(c);
    return nullptr;
  }
  connection_ = c;
  root_ = it.data->root;
  return connection_;
}

xcb_atom_t Session::atom(const char* name) {
  auto found = atoms_.find(name);
  if (found != atoms_.end()) return found->second;
  xcb_connection_t* c = connection();
  if (!c) return XCB_ATOM_NONE;
  auto reply = take(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr));
  if (!reply) return XCB_ATOM_NONE;
  atoms_.emplace(name, reply->atom);
  return reply->atom;
}

std::optional<Session::Typed> Session::typed(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  xcb_connection_t* c = connection();
  if (!c || property == XCB_ATOM_NONE) return std::nullopt;
  auto reply = take(xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1 << 16), nullptr));
  if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
  if (type == XCB_GET_PROPERTY_TYPE_ANY && reply->format != 8) return std::nullopt;
  const char* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
  return Typed{reply->type, std::string(data, xcb_get_property_value_length(reply.get()))};
}

std::optional<std::string> Session::property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  auto value = typed(window, property, type);
  if (!value) return std::nullopt;
  return std::move(value->bytes);
}

std::optional<Session::Typed> Session::text_property(xcb_window_t window, xcb_atom_t property) {
  return typed(window, property, XCB_GET_PROPERTY_TYPE_ANY);
}

std::optional<std::uint32_t> Session::cardinal(xcb_window_t window, const char* name) {
  auto value = property(window, atom(name), XCB_ATOM_CARDINAL);
  if (!value || value->size() < 4) return std::nullopt;
  std::uint32_t out;
  std::memcpy(&out, value->data(), 4);
  return out;
}

std::optional<xcb_window_t> Session::window_property(xcb_window_t window, const char* name) {
  auto list = windows(window, name);
  if (list.empty()) return std::nullopt;
  return list.front();
}

std::vector<xcb_atom_t> Session::atoms(xcb_window_t window, const char* name) {
  auto value = property(window, atom(name), XCB_ATOM_ATOM);
  std::vector<xcb_atom_t> out(value ? value->size() / 4 : 0);
  if (!out.empty()) std::memcpy(out.data(), value->data(), out.size() * 4);
  return out;
}

std::vector<xcb_window_t> Session::windows(xcb_window_t window, const char* name) {
  auto value = property(window, atom(name), XCB_ATOM_WINDOW);
  std::vector<xcb_window_t> out(value ? value->size() / 4 : 0);
  if (!out.empty()) std::memcpy(out.data(), value->data(), out.size() * 4);
  return out;
}

bool valid_utf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = text[i];
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra > text.size() - 1) return false;
    std::uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      unsigned char next = text[i + k];
      if ((next >> 6) != 2) return false;
      code = (code << 6) | (next & 0x3F);
    }
    static const std::uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

Owner window_owner(Session& session, xcb_window_t window) {
  Owner owner;
  owner.pid = client_pid(session, window);
  std::string instance, klass;
  if (auto wm_class = session.property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING)) {
    size_t nul = wm_class->find('\0');
    instance = wm_class->substr(0, nul);
    if (nul != std::string::npos) klass = wm_class->substr(nul + 1, wm_class->find('\0', nul + 1) - nul - 1);
  }
  if (!valid_utf8(instance)) instance.clear();
  if (!valid_utf8(klass)) klass.clear();
  std::string gtk_id = session.property(window, session.atom("_GTK_APPLICATION_ID"), session.atom("UTF8_STRING"))
                           .value_or("");
  if (!valid_utf8(gtk_id)) gtk_id.clear();
  for (const std::string& id : {gtk_id, instance, lower(klass)}) {
    if (auto name = desktop_entry_name(id)) {
      owner.app_id = id;
      owner.app_name = name->empty() ? klass : *name;
      return owner;
    }
  }
  owner.app_id = !gtk_id.empty() ? gtk_id : klass;
  owner.app_name = klass;
  return owner;
}

}  // namespace tt::platform::x11
