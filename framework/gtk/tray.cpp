/*
 * Turns a list of menu item specs and a set of tray options into live desktop objects. A menu item
 * keeps its state in its spec and pushes each change to a GTK widget and to an exported twin, so
 * the two menus stay in step. A tray icon stores its picture, label, tooltip and menu first and
 * then emits a signal, whereupon a D-Bus host reads the new value back through the property
 * handler. Host calls and clicks on the XEmbed icon meet in one click method, which may open the
 * menu and then tells the application. GTK, GDBus and the theme settings hold bare pointers to
 * these objects, so teardown has to withdraw the callbacks first.
 */
#define GDK_DISABLE_DEPRECATION_WARNINGS  // the XEmbed fallback is GtkStatusIcon
#include "framework/gtk/tray.h"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <libdbusmenu-glib/dbusmenu-glib.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "core/glib_support.h"
#include "framework/gtk/gtk_app.h"

namespace tt::fw::gtk {

namespace {

// Serves both as the bus name that is watched and as the interface name of the registration call.
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kItemPath = "/StatusNotifierItem";

// GDBus checks incoming calls against this description before it calls the handlers, which is why
// on_method can unpack arguments without testing their types. A property added here also needs a
// branch in on_property that returns the same type.
const char* kItemXml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <property name="XAyatanaLabel" type="s" access="read"/>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
    <signal name="XAyatanaNewLabel"><arg name="label" type="s"/><arg name="guide" type="s"/></signal>
  </interface>
</node>)xml";

// A menu widget is destroyed (taking its items with it) before its last reference goes.
struct DestroyWidget {
  // Destroying first makes GTK take the menu apart and drop its children; the unref then gives
  // back the one reference that g_object_ref_sink took in TrayMenu.
  void operator()(GtkWidget* widget) const {
    gtk_widget_destroy(widget);
    g_object_unref(widget);
  }
};

// Bytes that are empty or do not decode give an Image of width 0, which set_icon_png reads as the
// failure mark.
Image decode_png(const std::vector<std::uint8_t>& png) {
  Image image;
  if (png.empty()) return image;
  g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new();
  const bool read = gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr);
  // Both results count: the close runs even after a failed write, and its success alone would not
  // mean that the data was taken in whole.
  if (!gdk_pixbuf_loader_close(loader, nullptr) || !read) return image;
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);  // owned by the loader
  if (!pixbuf) return image;
  // The copy has four channels whatever the source had, so the row loop below can count on 4 bytes
  // a pixel. FALSE means that no colour is turned transparent.
  g_autoptr(GdkPixbuf) rgba = gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
  image.width = gdk_pixbuf_get_width(rgba);
  image.height = gdk_pixbuf_get_height(rgba);
  const int stride = gdk_pixbuf_get_rowstride(rgba);
  const guchar* pixels = gdk_pixbuf_read_pixels(rgba);
  // Rows are copied one by one because a pixbuf may pad them: the stride can exceed width * 4,
  // while an Image holds its rows without gaps.
  for (std::uint32_t y = 0; y < image.height; ++y)
    image.rgba.insert(image.rgba.end(), pixels + y * stride, pixels + y * stride + image.width * 4);
  return image;
}

// The icon scaled to the title image's height, with the title image to its right.
Image compose(const Image& icon, const Image& title) {
  // With one part missing the other is returned at its own size, so the divisions below never meet
  // a zero icon height.
  if (title.width == 0 || title.height == 0) return icon;
  if (icon.width == 0 || icon.height == 0) return title;
  std::uint32_t h = title.height;
  // A 64x64 icon beside a 90x22 title becomes 64 * 22 / 64 = 22 wide, and the result is 112x22. A
  // very narrow icon can come out 0 wide; the inner loop then does not run and nothing is divided
  // by w.
  std::uint32_t w = icon.width * h / icon.height;
  Image out{w + title.width, h, std::vector<std::uint8_t>((w + title.width) * h * 4, 0)};
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      // Nearest-neighbour sampling: since x < w, the source column stays below icon.width. With 64
      // pixels shrunk to 22, the last column x = 21 reads column 61.
      std::uint32_t sx = x * icon.width / w, sy = y * icon.height / h;
      std::memcpy(&out.rgba[(y * out.width + x) * 4], &icon.rgba[(sy * icon.width + sx) * 4], 4);
    }
    // The title is not scaled, so its row goes over whole, starting at column w. This relies on
    // the title holding width * height * 4 bytes, which set_title_image checks.
    std::memcpy(&out.rgba[(y * out.width + w) * 4], &title.rgba[y * title.width * 4], title.width * 4);
  }
  return out;
}

// GDK reports positions in logical pixels; callers multiply by this factor to get physical ones,
// so it must not fall below 1.
int screen_scale() { return std::max(1, gdk_window_get_scale_factor(gdk_get_default_root_window())); }

// The theme's text colour, which the panel draws its own labels in.
GdkRGBA theme_foreground() {
  // The colour is looked up without a real widget: the path describes a window with the
  // "background" class, and index -1 addresses the element just appended.
  g_autoptr(GtkWidgetPath) path = gtk_widget_path_new();
  gtk_widget_path_append_type(path, GTK_TYPE_WINDOW);
  gtk_widget_path_iter_add_class(path, -1, "background");
  g_autoptr(GtkStyleContext) context = gtk_style_context_new();
  gtk_style_context_set_path(context, path);
  gtk_style_context_set_screen(context, gdk_screen_get_default());
  GdkRGBA colour{0, 0, 0, 1};
  gtk_style_context_get_color(context, GTK_STATE_FLAG_NORMAL, &colour);
  return colour;
}

// A light text colour means a dark theme.
bool theme_is_dark() {
  const GdkRGBA c = theme_foreground();
  // The weights add up to 1, so white text gives 1 (a dark theme) and black text gives 0 (a light
  // one).
  return 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue > 0.5;
}

std::string theme_font() {
  g_autofree gchar* font = nullptr;
  if (GtkSettings* settings = gtk_settings_get_default()) g_object_get(settings, "gtk-font-name", &font, nullptr);
  // The fallback covers a missing settings object as well as an unset or empty font name. The text
  // is copied into the returned string before g_autofree releases it.
  return font && *font ? font : "Sans 10";
}

// A template image takes the theme's text colour and keeps its own alpha, as the panel's own icons do.
Image tinted(Image image) {
  // The image came in by value, so the caller's copy keeps its own colours and can be tinted again
  // after a theme change.
  const GdkRGBA c = theme_foreground();
  // The bound i + 3 leaves an incomplete last pixel alone and makes an empty image a no-op.
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    image.rgba[i] = static_cast<std::uint8_t>(std::lround(c.red * 255));
    image.rgba[i + 1] = static_cast<std::uint8_t>(std::lround(c.green * 255));
    image.rgba[i + 2] = static_cast<std::uint8_t>(std::lround(c.blue * 255));
  }
  return image;
}

// `image` scaled into a `size` square, its aspect kept and centred; nearest-neighbour free: bilinear.
struct Fitted {
  // The defaults describe an unscaled image, so a hit test can divide by the factor even when
  // nothing was fitted.
  Image image;
  double factor = 1;   // square pixels per image pixel
  double offset_x = 0; // square pixels left of the scaled image
};

GdkPixbuf* to_pixbuf(const Image& image);

Fitted fit_square(const Image& image, int size) {
  Fitted out;
  if (image.width == 0 || image.height == 0 || size <= 0) return out;
  // The longer side fills the square. A 90x22 badge in a 22 pixel square gets the factor 0.244 and
  // becomes 22x5, with 8 clear rows above it.
  out.factor = static_cast<double>(size) / std::max(image.width, image.height);
  // A thin image could round to zero pixels, which the scaler does not accept: 200x1 into 22 gives
  // a height of 0.11, raised to 1 here.
  const int w = std::max(1, static_cast<int>(std::lround(image.width * out.factor)));
  const int h = std::max(1, static_cast<int>(std::lround(image.height * out.factor)));
  // The integer division is meant to happen before the value becomes a double: the offset then
  // equals the whole column the image is copied to, and xembed_title_hit can undo it exactly.
  out.offset_x = (size - w) / 2;
  g_autoptr(GdkPixbuf) source = to_pixbuf(image);
  g_autoptr(GdkPixbuf) scaled = gdk_pixbuf_scale_simple(source, w, h, GDK_INTERP_BILINEAR);
  g_autoptr(GdkPixbuf) square = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size);
  // A new pixbuf has undefined contents; the fill makes the margins around the scaled image
  // transparent.
  gdk_pixbuf_fill(square, 0);
  gdk_pixbuf_copy_area(scaled, 0, 0, w, h, square, static_cast<int>(out.offset_x), (size - h) / 2);
  out.image.width = size;
  out.image.height = size;
  const int stride = gdk_pixbuf_get_rowstride(square);
  const guchar* pixels = gdk_pixbuf_read_pixels(square);
  for (int y = 0; y < size; ++y) out.image.rgba.insert(out.image.rgba.end(), pixels + y * stride, pixels + y * stride + size * 4);
  return out;
}

GdkPixbuf* to_pixbuf(const Image& image) {
  // The caller owns the returned reference, and has to expect null for an image without pixels.
  if (image.width == 0 || image.height == 0) return nullptr;
  // The pixbuf borrows its pixel memory, and callers pass temporaries such as the result of
  // xembed_image(). The heap copy therefore lives until the pixbuf's last reference goes and the
  // callback deletes it.
  auto* copy = new std::vector<std::uint8_t>(image.rgba);
  return gdk_pixbuf_new_from_data(copy->data(), GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height, image.width * 4,
                                  [](guchar*, gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, copy);
}

// The spec is the truth for enabled and checked; the getters read it and the setters copy it into
// the GTK widget and the exported item.
class TrayMenuItem : public MenuItem {
 public:
  TrayMenuItem(GtkApp& app, const MenuItemSpec& spec) : spec_(spec) {
    if (spec.kind == MenuItemKind::Separator) {
      widget_ = gtk_separator_menu_item_new();
      exported_.reset(dbusmenu_menuitem_new());
      dbusmenu_menuitem_property_set(exported(), DBUSMENU_MENUITEM_PROP_TYPE, DBUSMENU_CLIENT_TYPES_SEPARATOR);
      // A separator connects no handlers and keeps a null app_, which is fine as it raises no menu
      // events.
      return;
    }
    widget_ = spec.kind == MenuItemKind::Check ? gtk_check_menu_item_new_with_label(spec.text.c_str())
                                               : gtk_menu_item_new_with_label(spec.text.c_str());
    exported_.reset(dbusmenu_menuitem_new());
    dbusmenu_menuitem_property_set(exported(), DBUSMENU_MENUITEM_PROP_LABEL, spec.text.c_str());
    if (spec.kind == MenuItemKind::Check)
      dbusmenu_menuitem_property_set(exported(), DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE, DBUSMENU_MENUITEM_TOGGLE_CHECK);
    // A click never sets the check mark itself: the application sets it for what it did.
    auto activate = [](gpointer, gpointer data) {
      auto* self = static_cast<TrayMenuItem*>(data);
      // Changing the mark from code makes GTK emit "activate" as well; without this guard
      // set_checked would report a click and call back into itself.
      if (self->quiet_) return;
      // GTK has already flipped the mark when this handler runs, so the stored value is written
      // back before the application hears of the click.
      if (self->spec_.kind == MenuItemKind::Check) (void)self->set_checked(self->spec_.checked);
      self->app_->menu_event(self->spec_.id);
    };
    app_ = &app;
    g_signal_connect(widget_, "activate", G_CALLBACK(+activate), this);
    g_signal_connect(exported(), DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                     G_CALLBACK(+[](DbusmenuMenuitem*, guint, gpointer data) {
                       // The exported twin needs no such restoring: its toggle state changes just
                       // where set_checked writes it, so the click is simply passed on.
                       static_cast<TrayMenuItem*>(data)->app_->menu_event(static_cast<TrayMenuItem*>(data)->spec_.id);
                     }),
                     this);
    (void)set_enabled(spec.enabled);
    (void)set_checked(spec.checked);
  }

  std::string id() const override { return spec_.id; }

  Status set_enabled(bool enabled) override {
    spec_.enabled = enabled;
    gtk_widget_set_sensitive(widget_, enabled);
    dbusmenu_menuitem_property_set_bool(exported(), DBUSMENU_MENUITEM_PROP_ENABLED, enabled);
    return {};
  }

  Result<bool> is_enabled() const override { return spec_.enabled; }

  Status set_checked(bool checked) override {
    // The constructor calls this for plain items too and drops the failure, so no kind check is
    // needed there.
    if (spec_.kind != MenuItemKind::Check) return fail("The menu item " + spec_.id + " has no check mark.");
    spec_.checked = checked;
    quiet_ = true;  // setting the mark is not a click
    // GTK emits "activate" from inside this call when the value differs, so quiet_ has to be set
    // before it and cleared after it.
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget_), checked);
    quiet_ = false;
    dbusmenu_menuitem_property_set_int(exported(), DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                       checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
    return {};
  }

  Result<bool> is_checked() const override {
    if (spec_.kind != MenuItemKind::Check) return fail("The menu item " + spec_.id + " has no check mark.");
    return spec_.checked;
  }

  GtkWidget* widget() const { return widget_; }
  DbusmenuMenuitem* exported() const { return exported_.get(); }
  MenuItemKind kind() const { return spec_.kind; }

 private:
  GtkApp* app_ = nullptr;
  MenuItemSpec spec_;
  GtkWidget* widget_ = nullptr;  // owned by the menu it is appended to
  GObjectPtr<DbusmenuMenuitem> exported_;
  bool quiet_ = false;
};

// Both trees are filled in one pass, so their order is the same. The items hold bare widget
// pointers that belong to menu_, so an item obtained from here must not be changed once the menu
// has gone.
class TrayMenu : public Menu {
 public:
  TrayMenu(GtkApp& app, const std::vector<MenuItemSpec>& specs)
      : menu_(GTK_WIDGET(g_object_ref_sink(gtk_menu_new()))), root_(dbusmenu_menuitem_new()) {
    for (const auto& spec : specs) {
      auto item = std::make_shared<TrayMenuItem>(app, spec);
      // Appending takes over the widget's floating reference; from here on the menu owns it.
      gtk_menu_shell_append(GTK_MENU_SHELL(menu_.get()), item->widget());
      dbusmenu_menuitem_child_append(root_.get(), item->exported());
      items_.push_back(item);
    }
    // For a GtkMenu this shows the items but does not open the menu itself.
    gtk_widget_show_all(menu_.get());
  }

  // Separators are skipped, as they have no use for an id. With duplicate ids the first item wins,
  // and an unknown id gives null.
  std::shared_ptr<MenuItem> item(const std::string& id) const override {
    for (const auto& item : items_)
      if (item->kind() != MenuItemKind::Separator && item->id() == id) return item;
    return nullptr;
  }

  std::vector<std::shared_ptr<MenuItem>> items() const override { return {items_.begin(), items_.end()}; }
  GtkMenu* gtk_menu() const { return GTK_MENU(menu_.get()); }
  DbusmenuMenuitem* root() const { return root_.get(); }

 private:
  std::unique_ptr<GtkWidget, DestroyWidget> menu_;
  GObjectPtr<DbusmenuMenuitem> root_;
  std::vector<std::shared_ptr<TrayMenuItem>> items_;  // gone before the menu and the root
};

// Lives on the session bus and, when needed, in an XEmbed tray. Setters update the members before
// they signal, because a host answers the signal by reading the properties.
class StatusItem : public TrayIcon {
 public:
  StatusItem(GtkApp& app, const TrayOptions& options, int serial)
      : app_(app), options_(options), icon_(decode_png(options.icon_png)) {
    // The process id separates programs and the serial separates the icons of one program: process
    // 4242 with serial 0 gets the name ending in "-4242-0" and the menu path "/MenuBar0".
    bus_name_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(serial);
    menu_path_ = "/MenuBar" + std::to_string(serial);
    // Without a session bus this stays null: no object, name or watch is set up, signals are
    // discarded and the XEmbed icon is shown at once.
    bus_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (bus_.get()) {
      GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
      // The null entry is the property setter, which is not needed because the properties are
      // declared read-only.
      static const GDBusInterfaceVTable vtable = {&StatusItem::on_method, &StatusItem::on_property, nullptr, {}};
      registration_ = g_dbus_connection_register_object(bus_.get(), kItemPath, node->interfaces[0], &vtable, this, nullptr, nullptr);
      // The registration holds its own reference to the interface description, so the parsed node
      // can go right away.
      g_dbus_node_info_unref(node);
      owner_ = g_bus_own_name_on_connection(bus_.get(), bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr, nullptr);
      // The name is requested before the watch starts, because on_watcher_up hands it to the
      // watcher. GDBus calls one of the two callbacks soon after this, even if no watcher is
      // running.
      watch_ = g_bus_watch_name_on_connection(bus_.get(), kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE, &StatusItem::on_watcher_up,
                                              &StatusItem::on_watcher_down, this, nullptr);
    }
    // With a bus the decision is left to the watcher callbacks, so the XEmbed icon does not flash
    // up before a host is found.
    fallback_visible(!bus_.get());
    // A template icon takes its colour from the theme, so it has to be drawn again when the theme
    // changes.
    theme_handler_ = g_signal_connect_swapped(gtk_settings_get_default(), "notify::gtk-theme-name",
                                              G_CALLBACK(+[](StatusItem* self) { self->refresh_icon(); }), this);
  }

  ~StatusItem() override {
    // The settings object outlives this icon and its handler carries a bare pointer to it, as do
    // the bus watch and the registered object. They are withdrawn before the members go.
    g_signal_handler_disconnect(gtk_settings_get_default(), theme_handler_);
    if (bus_.get()) {
      g_bus_unwatch_name(watch_);
      g_bus_unown_name(owner_);
      g_dbus_connection_unregister_object(bus_.get(), registration_);
    }
  }

  std::string id() const override { return options_.id; }

  Status set_icon_png(const std::vector<std::uint8_t>& png, bool is_template) override {
    // Decoding into a local keeps the old icon when the bytes are bad. Empty bytes are accepted
    // and clear the stored icon.
    Image decoded = decode_png(png);
    if (!png.empty() && decoded.width == 0) return fail("The tray icon image is not a PNG image.");
    icon_ = std::move(decoded);
    options_.icon_is_template = is_template;
    refresh_icon();
    return {};
  }

  Status set_title(const std::string& title) override {
    // Stored first, since a host may read XAyatanaLabel in answer to the signal; the label signal
    // also carries the text itself.
    title_ = title;
    signal("XAyatanaNewLabel", g_variant_new("(ss)", title_.c_str(), ""));
    signal("NewTitle", nullptr);
    return {};
  }

  Status set_title_image(const Image& image) override {
    // Widening before the multiplication avoids 32-bit overflow. A 90x22 image needs 7920 bytes; a
    // 0x0 image without pixels passes and removes the badge.
    if (image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
      return fail("The title image's pixels do not match its size.");
    title_image_ = image;
    refresh_icon();
    return {};
  }

  Status set_tooltip(const std::string& tooltip) override {
    options_.tooltip = tooltip;
    if (status_icon_.get()) gtk_status_icon_set_tooltip_text(status_icon_.get(), tooltip.c_str());
    signal("NewToolTip", nullptr);
    return {};
  }

  Status set_menu(std::shared_ptr<Menu> menu) override {
    auto* tray_menu = dynamic_cast<TrayMenu*>(menu.get());
    // Null is allowed and detaches the menu; a menu of a foreign type fails before anything
    // changes.
    if (menu && !tray_menu) return fail("The menu was not made by this application.");
    menu_ = std::move(menu);
    // Hosts open the exported menu on a right click; it stays exported while detached.
    if (tray_menu) {
      // The server is made with the first menu and kept; later menus replace just its root, so the
      // path a host knows stays the same.
      if (!server_.get()) server_.reset(dbusmenu_server_new(menu_path_.c_str()));
      dbusmenu_server_set_root(server_.get(), tray_menu->root());
      // A second reference keeps the menu alive for hosts after menu_ is cleared. The older menu
      // is let go here, after the new root is in place.
      exported_ = menu_;
    }
    return {};
  }

  Status set_menu_on_left_click(bool enabled) override {
    options_.menu_on_left_click = enabled;
    return {};
  }

  Status popup_menu(Position at) override {
    auto* tray_menu = dynamic_cast<TrayMenu*>(menu_.get());
    if (!tray_menu) return fail("No menu is attached to the tray icon.");
    GdkWindow* root = gdk_get_default_root_window();
    int s = std::max(1, gdk_window_get_scale_factor(root));
    // Callers give physical pixels and GDK wants logical ones: (300, 40) at scale 2 becomes (150,
    // 20).
    GdkRectangle point{at.x / s, at.y / s, 1, 1};
    gtk_menu_popup_at_rect(tray_menu->gtk_menu(), root, &point, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
    return {};
  }

  TrayStyle style() const override {
    return app_.on_main([] { return TrayStyle{theme_font(), theme_is_dark(), screen_scale()}; }, TrayStyle{});
  }

  // Placement asks from the threads that slide windows.
  Result<std::optional<Rect>> rect() const override {
    // The geometry must be read on the GTK thread, so the work is handed over and the caller gets
    // its result, or the loop-ended failure.
    return app_.on_main([this] { return rect_now(); }, Result<std::optional<Rect>>(fail(kLoopEnded)));
  }

 private:
  Result<std::optional<Rect>> rect_now() const {
    // An empty optional is a success that means "place unknown". That is the answer while a
    // StatusNotifier host shows the icon, as the XEmbed icon is then hidden or was not created.
    if (!status_icon_ || !gtk_status_icon_get_visible(status_icon_.get())) return std::optional<Rect>();
    GdkRectangle area;
    GtkOrientation orientation;
    if (!gtk_status_icon_get_geometry(status_icon_.get(), nullptr, &area, &orientation)) return std::optional<Rect>();
    int s = std::max(1, gdk_window_get_scale_factor(gdk_get_default_root_window()));
    // Back to physical pixels: a 24x24 area at (1000, 0) on a scale of 2 becomes 48x48 at (2000,
    // 0).
    return std::optional<Rect>(Rect{{area.x * s, area.y * s},
                                    {static_cast<std::uint32_t>(area.width * s), static_cast<std::uint32_t>(area.height * s)}});
  }

  Image shown_icon() const { return options_.icon_is_template ? tinted(icon_) : icon_; }

  // An XEmbed tray shows a square: the badge fitted into it while there is one, else the icon.
  Fitted xembed_image() const {
    // Requires status_icon_ to exist, which the callers check. The lower bound of 1 matters
    // because fit_square returns an empty image for size 0.
    const int size = std::max(1, gtk_status_icon_get_size(status_icon_.get()));
    if (title_image_.width > 0) return fit_square(title_image_, size);
    return {shown_icon(), 1, 0};
  }

  void refresh_icon() {
    // Hosts fetch IconPixmap again after this signal, and pixmaps() composes it from the current
    // members; callers must have stored the new state by now.
    signal("NewIcon", nullptr);
    if (status_icon_.get()) {
      g_autoptr(GdkPixbuf) pixbuf = to_pixbuf(xembed_image().image);
      // An image without pixels gives no pixbuf, and the XEmbed icon then keeps the picture it
      // has.
      if (pixbuf) gtk_status_icon_set_from_pixbuf(status_icon_.get(), pixbuf);
    }
  }

  // The click's place inside the badge, from the icon's rectangle and the fitted image.
  std::optional<TitleHit> xembed_title_hit(double x_root) const {
    if (!status_icon_ || title_image_.width == 0) return std::nullopt;
    GdkRectangle area;
    // A width of zero has to be turned away here, as the next step divides by it.
    if (!gtk_status_icon_get_geometry(status_icon_.get(), nullptr, &area, nullptr) || area.width <= 0) return std::nullopt;
    const Fitted fitted = xembed_image();
    // Undoes the fitting. With a 90x22 badge in a 22 pixel square, a click 11 pixels from the left
    // gives 11 / 0.244 = 45, the middle of the badge. The result is not clamped, so a click in a
    // side margin can lie below 0 or beyond the width.
    const double square_x = (x_root - area.x) * fitted.image.width / area.width;
    return TitleHit{(square_x - fitted.offset_x) / fitted.factor, static_cast<double>(title_image_.width)};
  }

  void signal(const char* name, GVariant* parameters) {
    if (!bus_.get()) {
      // Emitting would have consumed the floating variant; without a bus it has to be sunk and
      // released here, or it would leak.
      if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
      return;
    }
    g_dbus_connection_emit_signal(bus_.get(), nullptr, kItemPath, "org.kde.StatusNotifierItem", name, parameters, nullptr);
  }

  void fallback_visible(bool visible) {
    // The icon is created at the first need and afterwards just shown or hidden. Asking to hide it
    // before it exists does nothing.
    if (visible && !status_icon_.get()) {
      status_icon_.reset(gtk_status_icon_new());
      g_signal_connect(status_icon_.get(), "button-release-event", G_CALLBACK(&StatusItem::on_xembed_click), this);
      g_signal_connect_swapped(status_icon_.get(), "size-changed",
                               G_CALLBACK(+[](StatusItem* self, gint) -> gboolean {
                                 self->refresh_icon();
                                 // FALSE tells GTK that it may still scale the picture itself if
                                 // the size does not match.
                                 return FALSE;
                               }),
                               this);
      refresh_icon();
    }
    if (status_icon_.get()) gtk_status_icon_set_visible(status_icon_.get(), visible);
  }

  void click(MouseButton button, double x, double y, std::optional<TitleHit> hit = std::nullopt) {
    // The menu opens before the application gets the event. The click is reported in either case,
    // so a handler must not open the menu a second time for it.
    if (button == MouseButton::Left && options_.menu_on_left_click && menu_)
      (void)popup_menu({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
    TrayEvent event{TrayEventKind::Click, button, ButtonState::Up, x, y, hit};
    app_.tray_event(*this, event);
  }

  GVariant* pixmaps() const {
    Image image = compose(shown_icon(), title_image_);
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
    if (image.width > 0) {
      std::vector<std::uint8_t> argb(image.rgba.size());
      for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        // The host expects alpha first: the pixel (10, 20, 30, 255) is sent as 255, 10, 20, 30.
        argb[i] = image.rgba[i + 3];
        argb[i + 1] = image.rgba[i];
        argb[i + 2] = image.rgba[i + 1];
        argb[i + 3] = image.rgba[i + 2];
      }
      // The array copies the bytes, so argb may go out of scope; "@ay" in the next call puts the
      // ready value in and takes over its floating reference.
      GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
      g_variant_builder_add(&list, "(ii@ay)", static_cast<int>(image.width), static_cast<int>(image.height), bytes);
    }
    return g_variant_builder_end(&list);
  }

  static gboolean on_xembed_click(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
    auto* item = static_cast<StatusItem*>(self);
    const int s = screen_scale();
    MouseButton button = event->button == 3 ? MouseButton::Right : event->button == 2 ? MouseButton::Middle : MouseButton::Left;
    // The click position is scaled to physical pixels, but the hit test gets the raw value because
    // the icon's geometry is in logical pixels as well.
    item->click(button, event->x_root * s, event->y_root * s, item->xembed_title_hit(event->x_root));
    return TRUE;
  }

  static void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
                        GDBusMethodInvocation* invocation, gpointer self) {
    auto* item = static_cast<StatusItem*>(self);
    // Handled before the unpacking below, because its second argument is a text and "(ii)" would
    // not fit.
    if (g_strcmp0(method, "Scroll") == 0) {
      g_dbus_method_invocation_return_value(invocation, nullptr);
      return;
    }
    gint x = 0, y = 0;
    g_variant_get(parameters, "(ii)", &x, &y);
    // The reply goes out before the click is handled, so the host does not wait while a menu opens
    // or the application works. An invocation must be answered exactly once.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    MouseButton button = g_strcmp0(method, "ContextMenu") == 0       ? MouseButton::Right
                         : g_strcmp0(method, "SecondaryActivate") == 0 ? MouseButton::Middle
                                                                       : MouseButton::Left;
    item->click(button, x, y);
  }

  static GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
                               gpointer self) {
    auto* item = static_cast<StatusItem*>(self);
    std::string property = name;
    if (property == "Category") return g_variant_new_string("ApplicationStatus");
    if (property == "Id") return g_variant_new_string(item->options_.id.c_str());
    if (property == "Title") return g_variant_new_string(item->app_.info().name.c_str());
    if (property == "Status") return g_variant_new_string("Active");
    if (property == "WindowId") return g_variant_new_int32(0);
    if (property == "IconName") return g_variant_new_string("");
    if (property == "IconPixmap") return item->pixmaps();
    // The tooltip text goes into the third field of the structure, the title, and the pixmap list
    // stays empty.
    if (property == "ToolTip")
      return g_variant_new("(s@a(iiay)ss)", "", g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                           item->options_.tooltip.c_str(), "");
    if (property == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    // An object path may not be empty, so a placeholder path stands in until a menu has been
    // exported.
    if (property == "Menu") return g_variant_new_object_path(item->exported_ ? item->menu_path_.c_str() : "/NO_DBUSMENU");
    if (property == "XAyatanaLabel") return g_variant_new_string(item->title_.c_str());
    // Not reached for the names in kItemXml, as each of them has a branch above.
    return nullptr;
  }

  static void on_watcher_up(GDBusConnection* bus, const gchar*, const gchar*, gpointer self) {
    auto* item = static_cast<StatusItem*>(self);
    // A watcher that restarts knows nothing of earlier items, so this runs at each appearance. The
    // reply is not looked at, and the XEmbed icon is hidden without waiting for it.
    g_dbus_connection_call(bus, kWatcherName, "/StatusNotifierWatcher", kWatcherName, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", item->bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           nullptr, nullptr);
    item->fallback_visible(false);
  }

  static void on_watcher_down(GDBusConnection*, const gchar*, gpointer self) {
    // Also called at the start when no watcher is running, which is how the XEmbed icon first
    // appears on a desktop without one.
    static_cast<StatusItem*>(self)->fallback_visible(true);
  }

  GtkApp& app_;
  TrayOptions options_;
  Image icon_;
  Image title_image_;
  std::string title_;
  std::string bus_name_;
  std::string menu_path_;
  std::shared_ptr<Menu> menu_;
  // The menu hosts see, which may differ from menu_ after a detach. It is declared before server_,
  // so it is destroyed after the server that publishes it.
  std::shared_ptr<Menu> exported_;
  GObjectPtr<GDBusConnection> bus_;
  guint registration_ = 0;
  guint owner_ = 0;
  guint watch_ = 0;
  GObjectPtr<DbusmenuServer> server_;
  GObjectPtr<GtkStatusIcon> status_icon_;
  gulong theme_handler_ = 0;
};

}  // namespace

TrayHost::TrayHost(GtkApp& app) : app_(app) {}
TrayHost::~TrayHost() = default;

Result<std::shared_ptr<Menu>> TrayHost::create_menu(const std::vector<MenuItemSpec>& items) {
  return std::shared_ptr<Menu>(std::make_shared<TrayMenu>(app_, items));
}

Result<std::shared_ptr<TrayIcon>> TrayHost::create_tray(const TrayOptions& options) {
  // The counter just goes up, so a destroyed icon's serial is not handed out again by this host.
  auto item = std::make_shared<StatusItem>(app_, options, next_tray_++);
  return std::shared_ptr<TrayIcon>(item);
}

}  // namespace tt::fw::gtk
