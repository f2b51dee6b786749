#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#undef Status  // Xlib's macro would hide tt::Status

#include "framework/gtk/shortcuts.h"

#include "framework/gtk/gtk_app.h"

namespace tt::fw::gtk {

namespace {

KeySym keysym_for(const std::string& code) {
  static const std::map<std::string, KeySym> named = {
      {"Backquote", XK_grave}, {"Backslash", XK_backslash}, {"BracketLeft", XK_bracketleft},
      {"BracketRight", XK_bracketright}, {"Comma", XK_comma}, {"Equal", XK_equal}, {"Minus", XK_minus},
      {"Period", XK_period}, {"Quote", XK_apostrophe}, {"Semicolon", XK_semicolon}, {"Slash", XK_slash},
      {"Backspace", XK_BackSpace}, {"CapsLock", XK_Caps_Lock}, {"Enter", XK_Return}, {"Space", XK_space},
      {"Tab", XK_Tab}, {"Delete", XK_Delete}, {"End", XK_End}, {"Home", XK_Home}, {"Insert", XK_Insert},
      {"PageDown", XK_Next}, {"PageUp", XK_Prior}, {"ArrowUp", XK_Up}, {"ArrowDown", XK_Down},
      {"ArrowLeft", XK_Left}, {"ArrowRight", XK_Right}, {"NumLock", XK_Num_Lock}, {"NumpadAdd", XK_KP_Add},
      {"NumpadDecimal", XK_KP_Decimal}, {"NumpadDivide", XK_KP_Divide}, {"NumpadEnter", XK_KP_Enter},
      {"NumpadEqual", XK_KP_Equal}, {"NumpadMultiply", XK_KP_Multiply}, {"NumpadSubtract", XK_KP_Subtract},
      {"Escape", XK_Escape}, {"PrintScreen", XK_Print}, {"ScrollLock", XK_Scroll_Lock}, {"Pause", XK_Pause},
      {"AudioVolumeDown", XF86XK_AudioLowerVolume}, {"AudioVolumeUp", XF86XK_AudioRaiseVolume},
      {"AudioVolumeMute", XF86XK_AudioMute}, {"MediaPlay", XF86XK_AudioPlay}, {"MediaPause", XF86XK_AudioPause},
      {"MediaPlayPause", XF86XK_AudioPlay}, {"MediaStop", XF86XK_AudioStop}, {"MediaTrackNext", XF86XK_AudioNext},
      {"MediaTrackPrevious", XF86XK_AudioPrev},
  };
  if (auto it = named.find(code); it != named.end()) return it->second;
  if (code.size() == 4 && code.rfind("Key", 0) == 0) return XK_a + (code[3] - 'A');
  if (code.size() == 6 && code.rfind("Digit", 0) == 0) return XK_0 + (code[5] - '0');
  if (code.size() == 7 && code.rfind("Numpad", 0) == 0) return XK_KP_0 + (code[6] - '0');
  if (code.size() >= 2 && code[0] == 'F') return XK_F1 + (std::stoi(code.substr(1)) - 1);
  return NoSymbol;
}

unsigned x_modifiers(std::uint8_t modifiers) {
  unsigned mask = 0;
  if (modifiers & kAlt) mask |= Mod1Mask;
  if (modifiers & kCtrl) mask |= ControlMask;
  if (modifiers & kShift) mask |= ShiftMask;
  if (modifiers & kSuper) mask |= Mod4Mask;
  return mask;
}

constexpr unsigned kRelevant = Mod1Mask | ControlMask | ShiftMask | Mod4Mask;
constexpr unsigned kLockVariants[] = {0, Mod2Mask, LockMask, Mod2Mask | LockMask};

Display* x_display() {
  GdkDisplay* display = gdk_display_get_default();
  return display && GDK_IS_X11_DISPLAY(display) ? GDK_DISPLAY_XDISPLAY(display) : nullptr;
}

}  // namespace

X11Shortcuts::X11Shortcuts(GtkApp& app) : app_(app) {}

X11Shortcuts::~X11Shortcuts() { release_all(); }

Status X11Shortcuts::grab(unsigned keycode, unsigned modifiers, bool on) {
  Display* display = x_display();
  if (!display) return fail("global shortcuts need an X11 display");
  GdkDisplay* gdk = gdk_display_get_default();
  ::Window root = DefaultRootWindow(display);
  gdk_x11_display_error_trap_push(gdk);
  for (unsigned lock : kLockVariants) {
    if (on) XGrabKey(display, keycode, modifiers | lock, root, False, GrabModeAsync, GrabModeAsync);
    else XUngrabKey(display, keycode, modifiers | lock, root);
  }
  XSync(display, False);
  if (gdk_x11_display_error_trap_pop(gdk) != 0) {
    if (on)
      for (unsigned lock : kLockVariants) XUngrabKey(display, keycode, modifiers | lock, root);
    return fail("the key combination is already taken by another application");
  }
  return {};
}

Status X11Shortcuts::register_shortcut(const std::string& accelerator, ShortcutHandler handler) {
  auto parsed = parse_accelerator(accelerator);
  if (!parsed) return parsed.failure();
  Key key{parsed->modifiers, parsed->code};
  if (grabs_.count(key)) return fail("The shortcut " + accelerator + " is already registered.");
  Display* display = x_display();
  if (!display) return fail("global shortcuts need an X11 display");
  KeySym sym = keysym_for(parsed->code);
  KeyCode keycode = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
  if (keycode == 0) return fail("The key " + parsed->code + " is not on this keyboard.");
  unsigned modifiers = x_modifiers(parsed->modifiers);
  if (auto grabbed = grab(keycode, modifiers, true); !grabbed)
    return fail("The shortcut " + accelerator + " could not be registered: " + grabbed.error() + ".");
  if (!filtering_) {
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    gdk_window_add_filter(gdk_get_default_root_window(), reinterpret_cast<GdkFilterFunc>(&X11Shortcuts::filter), this);
    filtering_ = true;
  }
  grabs_[key] = Grab{keycode, modifiers, std::move(handler), false};
  return {};
}

Status X11Shortcuts::unregister_shortcut(const std::string& accelerator) {
  auto parsed = parse_accelerator(accelerator);
  if (!parsed) return parsed.failure();
  auto it = grabs_.find({parsed->modifiers, parsed->code});
  if (it == grabs_.end()) return fail("The shortcut " + accelerator + " is not registered.");
  auto status = grab(it->second.keycode, it->second.modifiers, false);
  grabs_.erase(it);
  return status;
}

bool X11Shortcuts::is_registered(const std::string& accelerator) const {
  auto parsed = parse_accelerator(accelerator);
  return parsed && grabs_.count({parsed->modifiers, parsed->code});
}

void X11Shortcuts::release_all() {
  for (auto& [key, g] : grabs_) (void)grab(g.keycode, g.modifiers, false);
  grabs_.clear();
  if (filtering_) gdk_window_remove_filter(gdk_get_default_root_window(), reinterpret_cast<GdkFilterFunc>(&X11Shortcuts::filter), this);
  filtering_ = false;
}

int X11Shortcuts::filter(void* xevent, void*, void* self) {
  auto* shortcuts = static_cast<X11Shortcuts*>(self);
  auto* event = static_cast<XEvent*>(xevent);
  if (event->type != KeyPress && event->type != KeyRelease) return GDK_FILTER_CONTINUE;
  unsigned state = event->xkey.state & kRelevant;
  bool press = event->type == KeyPress;
  for (auto& [key, g] : shortcuts->grabs_) {
    if (g.keycode != event->xkey.keycode) continue;
    // A release counts whatever modifiers are still held; a press must match them exactly.
    if (press ? g.modifiers != state : !g.held) continue;
    if (press && g.held) return GDK_FILTER_REMOVE;  // auto-repeat
    g.held = press;
    auto handler = g.handler;
    handler(press ? ShortcutState::Pressed : ShortcutState::Released);
    return GDK_FILTER_REMOVE;
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace tt::fw::gtk
