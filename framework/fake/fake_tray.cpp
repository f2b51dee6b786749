#include "framework/fake/fake_tray.h"

#include <algorithm>

#include "framework/accelerator.h"

namespace tt::fw::fake {

FakeMenuItem::FakeMenuItem(MenuItemSpec spec) : spec_(std::move(spec)) {}
std::string FakeMenuItem::id() const { return spec_.id; }

Status FakeMenuItem::set_enabled(bool enabled) {
  std::lock_guard lock(mutex_);
  spec_.enabled = enabled;
  return {};
}

Result<bool> FakeMenuItem::is_enabled() const {
  std::lock_guard lock(mutex_);
  return spec_.enabled;
}

Status FakeMenuItem::set_checked(bool checked) {
  std::lock_guard lock(mutex_);
  spec_.checked = checked;
  return {};
}

Result<bool> FakeMenuItem::is_checked() const {
  std::lock_guard lock(mutex_);
  return spec_.checked;
}

FakeMenu::FakeMenu(const std::vector<MenuItemSpec>& items) {
  for (const auto& spec : items) items_.push_back(std::make_shared<FakeMenuItem>(spec));
}

std::shared_ptr<MenuItem> FakeMenu::item(const std::string& id) const {
  for (const auto& item : items_)
    if (item->spec().kind != MenuItemKind::Separator && item->id() == id) return item;
  return nullptr;
}

std::vector<std::shared_ptr<MenuItem>> FakeMenu::items() const { return {items_.begin(), items_.end()}; }

FakeTray::FakeTray(TrayOptions options) : options_(std::move(options)) {}

Status FakeTray::check(const std::string& operation) const {
  auto it = failures_.find(operation);
  if (it != failures_.end()) return fail(it->second);
  return {};
}

std::string FakeTray::id() const { return options_.id; }

Status FakeTray::set_icon_png(const std::vector<std::uint8_t>& png, bool is_template) {
  std::lock_guard lock(mutex_);
  if (auto st = check("set_icon_png"); !st) return st;
  options_.icon_png = png;
  options_.icon_is_template = is_template;
  return {};
}

Status FakeTray::set_title(const std::string& title) {
  std::lock_guard lock(mutex_);
  if (auto st = check("set_title"); !st) return st;
  title_ = title;
  return {};
}

Status FakeTray::set_title_image(const Image& image) {
  std::lock_guard lock(mutex_);
  if (auto st = check("set_title_image"); !st) return st;
  title_image_ = image;
  ++title_image_sets_;
  return {};
}

Status FakeTray::set_tooltip(const std::string& tooltip) {
  std::lock_guard lock(mutex_);
  if (auto st = check("set_tooltip"); !st) return st;
  options_.tooltip = tooltip;
  return {};
}

Status FakeTray::set_menu(std::shared_ptr<Menu> menu) {
  std::lock_guard lock(mutex_);
  if (auto st = check("set_menu"); !st) return st;
  menu_ = std::move(menu);
  return {};
}

Status FakeTray::set_menu_on_left_click(bool enabled) {
  std::lock_guard lock(mutex_);
  if (auto st = check("set_menu_on_left_click"); !st) return st;
  options_.menu_on_left_click = enabled;
  return {};
}

Status FakeTray::popup_menu(Position at) {
  std::lock_guard lock(mutex_);
  if (auto st = check("popup_menu"); !st) return st;
  if (!menu_) return fail("no menu is attached to the tray icon");
  popups_.push_back(at);
  return {};
}

Result<std::optional<Rect>> FakeTray::rect() const {
  std::lock_guard lock(mutex_);
  if (auto st = check("rect"); !st) return st.failure();
  return rect_;
}

TrayStyle FakeTray::style() const {
  std::lock_guard lock(mutex_);
  return style_;
}

void FakeTray::set_style(TrayStyle style) {
  std::lock_guard lock(mutex_);
  style_ = std::move(style);
}

int FakeTray::title_image_sets() const {
  std::lock_guard lock(mutex_);
  return title_image_sets_;
}

void FakeTray::set_rect(std::optional<Rect> rect) {
  std::lock_guard lock(mutex_);
  rect_ = rect;
}

void FakeTray::make_fail(const std::string& operation, std::string message) {
  std::lock_guard lock(mutex_);
  failures_[operation] = std::move(message);
}

std::shared_ptr<Menu> FakeTray::menu() const {
  std::lock_guard lock(mutex_);
  return menu_;
}

std::string FakeTray::title() const {
  std::lock_guard lock(mutex_);
  return title_;
}

Image FakeTray::title_image() const {
  std::lock_guard lock(mutex_);
  return title_image_;
}

std::vector<std::uint8_t> FakeTray::icon_png() const {
  std::lock_guard lock(mutex_);
  return options_.icon_png;
}

std::vector<Position> FakeTray::popups() const {
  std::lock_guard lock(mutex_);
  return popups_;
}

bool FakeTray::menu_on_left_click() const {
  std::lock_guard lock(mutex_);
  return options_.menu_on_left_click;
}

Status FakeOpener::take(std::string what) {
  std::lock_guard lock(mutex_);
  if (failure_) return fail(*failure_);
  opened_.push_back(std::move(what));
  return {};
}

Status FakeOpener::open_url(const std::string& url) { return take(url); }
Status FakeOpener::open_path(const std::filesystem::path& path) { return take(path.string()); }
Status FakeOpener::reveal(const std::filesystem::path& path) { return take(path.string()); }

void FakeOpener::fail_with(std::string message) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(message);
}

std::vector<std::string> FakeOpener::opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

Result<bool> FakeAutostart::is_enabled() {
  std::lock_guard lock(mutex_);
  return enabled_;
}

Status FakeAutostart::enable() {
  std::lock_guard lock(mutex_);
  enabled_ = true;
  return {};
}

Status FakeAutostart::disable() {
  std::lock_guard lock(mutex_);
  enabled_ = false;
  return {};
}

namespace {
// Accelerators that parse to the same keys are the same shortcut.
Result<std::string> shortcut_key(const std::string& accelerator) {
  auto parsed = parse_accelerator(accelerator);
  if (!parsed) return parsed.failure();
  return std::to_string(parsed->modifiers) + "+" + parsed->code;
}
}  // namespace

Status FakeShortcuts::register_shortcut(const std::string& accelerator, ShortcutHandler handler) {
  auto key = shortcut_key(accelerator);
  if (!key) return key.failure();
  std::lock_guard lock(mutex_);
  for (const auto& refused : refused_)
    if (shortcut_key(refused).value_or("") == *key) return fail("the shortcut " + accelerator + " is held by another application");
  if (!registered_.emplace(*key, std::move(handler)).second) return fail("the shortcut " + accelerator + " is already registered");
  return {};
}

Status FakeShortcuts::unregister_shortcut(const std::string& accelerator) {
  auto key = shortcut_key(accelerator);
  if (!key) return key.failure();
  std::lock_guard lock(mutex_);
  if (registered_.erase(*key) == 0) return fail("the shortcut " + accelerator + " is not registered");
  return {};
}

bool FakeShortcuts::is_registered(const std::string& accelerator) const {
  auto key = shortcut_key(accelerator);
  std::lock_guard lock(mutex_);
  return key && registered_.count(*key) > 0;
}

void FakeShortcuts::refuse(const std::string& accelerator) {
  std::lock_guard lock(mutex_);
  refused_.push_back(accelerator);
}

bool FakeShortcuts::press(const std::string& accelerator, ShortcutState state) {
  auto key = shortcut_key(accelerator);
  ShortcutHandler handler;
  {
    std::lock_guard lock(mutex_);
    if (!key || registered_.count(*key) == 0) return false;
    handler = registered_[*key];
  }
  handler(state);
  return true;
}

Result<std::vector<std::string>> FakeDeepLinks::launch_urls() const {
  std::lock_guard lock(mutex_);
  return launch_;
}

void FakeDeepLinks::on_open_urls(std::function<void(const std::vector<std::string>&)> handler) {
  std::lock_guard lock(mutex_);
  handlers_.push_back(std::move(handler));
}

void FakeDeepLinks::set_launch_urls(Result<std::vector<std::string>> urls) {
  std::lock_guard lock(mutex_);
  launch_ = std::move(urls);
}

void FakeDeepLinks::deliver(const std::vector<std::string>& urls) {
  std::vector<std::function<void(const std::vector<std::string>&)>> handlers;
  {
    std::lock_guard lock(mutex_);
    handlers = handlers_;
  }
  for (auto& handler : handlers) handler(urls);
}

}  // namespace tt::fw::fake
