/*
 * Turns accelerators into X11 key grabs on the root window, and the key events that follow into
 * pressed and released calls. Registration parses the text, finds the key code on the current
 * keyboard, grabs it and records it in `grabs_`. The GDK filter looks up events in that same map,
 * so an entry must exist for exactly as long as its handler may be called. The filter is installed
 * with the first shortcut and removed by `release_all()`.
 */
#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstring>
#include <memory>
#undef Status  // Xlib's macro would hide tt::Status

#include "framework/gtk/shortcuts.h"

#include "framework/gtk/gtk_app.h"

namespace tt::fw::gtk {

namespace {

// `MediaPlay` and `MediaPlayPause` share one keysym and so lead to the same key. Unknown codes
// answer `NoSymbol`.
KeySym media_keysym(const std::string& code) {
  static const std::map<std::string, KeySym> named = {
      {"AudioVolumeDown", XF86XK_AudioLowerVolume}, {"AudioVolumeUp", XF86XK_AudioRaiseVolume},
      {"AudioVolumeMute", XF86XK_AudioMute}, {"MediaPlay", XF86XK_AudioPlay}, {"MediaPause", XF86XK_AudioPause},
      {"MediaPlayPause", XF86XK_AudioPlay}, {"MediaStop", XF86XK_AudioStop}, {"MediaTrackNext", XF86XK_AudioNext},
      {"MediaTrackPrevious", XF86XK_AudioPrev},
  };
  auto it = named.find(code);
  return it == named.end() ? NoSymbol : it->second;
}

// The key code of the physical key with that XKB name on the keyboard now in use.
KeyCode keycode_by_name(Display* display, const std::string& name) {
  // Asks for no map components; the names are loaded into this description by the next call.
  std::unique_ptr<XkbDescRec, void (*)(XkbDescPtr)> keyboard(XkbGetMap(display, 0, XkbUseCoreKbd),
                                                             [](XkbDescPtr k) { XkbFreeKeyboard(k, 0, True); });
  if (!keyboard || XkbGetNames(display, XkbKeyNamesMask | XkbKeyAliasesMask, keyboard.get()) != Success ||
      !keyboard->names || !keyboard->names->keys)
    return 0;
  // XKB names have a fixed length of four and no terminator when full, as in `AC01`, so the
  // comparison must be bounded.
  for (int code = keyboard->min_key_code; code <= keyboard->max_key_code; ++code)
    if (std::strncmp(keyboard->names->keys[code].name, name.c_str(), XkbKeyNameLength) == 0) return code;
  // A keyboard may list the key under another name. The alias gives the real name, which is then
  // searched for in the same table.
  for (int i = 0; i < keyboard->names->num_key_aliases; ++i) {
    const XkbKeyAliasRec& alias = keyboard->names->key_aliases[i];
    if (std::strncmp(alias.alias, name.c_str(), XkbKeyNameLength) != 0) continue;
    for (int code = keyboard->min_key_code; code <= keyboard->max_key_code; ++code)
      if (std::strncmp(keyboard->names->keys[code].name, alias.real, XkbKeyNameLength) == 0) return code;
  }
  // X key codes start at 8, so 0 can stand for a key that was not found.
  return 0;
}

// Keys with a fixed place by their XKB name; the media keys, whose names vary, by their keysym.
KeyCode keycode_for(Display* display, const std::string& code) {
  if (auto name = xkb_key_name(code)) return keycode_by_name(display, *name);
  KeySym sym = media_keysym(code);
  return sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
}

// For example, Ctrl with Shift gives 4 | 1 = 5.
unsigned x_modifiers(std::uint8_t modifiers) {
  unsigned mask = 0;
  if (modifiers & kAlt) mask |= Mod1Mask;
  if (modifiers & kCtrl) mask |= ControlMask;
  if (modifiers & kShift) mask |= ShiftMask;
  if (modifiers & kSuper) mask |= Mod4Mask;
  return mask;
}

// The modifiers that tell shortcuts apart. An event state of 21 (Ctrl 4, Shift 1, Num Lock 16) is
// reduced to 5, so lock keys do not spoil the match.
constexpr unsigned kRelevant = Mod1Mask | ControlMask | ShiftMask | Mod4Mask;
// X compares a grab's modifiers exactly, so each combination of Num Lock and Caps Lock needs its
// own grab: 5 is grabbed as 5, 21, 7 and 23.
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
  // X reports errors asynchronously. The trap catches a refused grab, and `XSync` below makes the
  // server answer before the trap is popped; otherwise the error would surface later, outside it.
  gdk_x11_display_error_trap_push(gdk);
  for (unsigned lock : kLockVariants) {
    if (on) XGrabKey(display, keycode, modifiers | lock, root, False, GrabModeAsync, GrabModeAsync);
    else XUngrabKey(display, keycode, modifiers | lock, root);
  }
  XSync(display, False);
  if (gdk_x11_display_error_trap_pop(gdk) != 0) {
    // Some variants may have been granted before one was refused, so all are given back and a
    // failed grab leaves nothing held.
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
  // Compares the parsed form, so two spellings that parse alike count as one shortcut.
  if (grabs_.count(key)) return fail("The shortcut " + accelerator + " is already registered.");
  Display* display = x_display();
  if (!display) return fail("global shortcuts need an X11 display");
  KeyCode keycode = keycode_for(display, parsed->code);
  if (keycode == 0) return fail("The key " + parsed->code + " is not on this keyboard.");
  unsigned modifiers = x_modifiers(parsed->modifiers);
  if (auto grabbed = grab(keycode, modifiers, true); !grabbed)
    return fail("The shortcut " + accelerator + " could not be registered: " + grabbed.error() + ".");
  // With detectable auto-repeat, a held key sends repeated presses without releases between them,
  // which lets the filter recognise repeats by `held`.
  if (!filtering_) {
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    gdk_window_add_filter(gdk_get_default_root_window(), reinterpret_cast<GdkFilterFunc>(&X11Shortcuts::filter), this);
    filtering_ = true;
  }
  // Recorded only after the grab succeeded, so a failed registration leaves no entry behind.
  grabs_[key] = Grab{keycode, modifiers, std::move(handler), false};
  return {};
}

Status X11Shortcuts::unregister_shortcut(const std::string& accelerator) {
  auto parsed = parse_accelerator(accelerator);
  if (!parsed) return parsed.failure();
  auto it = grabs_.find({parsed->modifiers, parsed->code});
  if (it == grabs_.end()) return fail("The shortcut " + accelerator + " is not registered.");
  auto status = grab(it->second.keycode, it->second.modifiers, false);
  // The entry goes even if the ungrab reported an error, so its handler is not called again; the
  // caller still gets that status.
  grabs_.erase(it);
  return status;
}

bool X11Shortcuts::is_registered(const std::string& accelerator) const {
  auto parsed = parse_accelerator(accelerator);
  return parsed && grabs_.count({parsed->modifiers, parsed->code});
}

// Called before exit and again by the destructor; the second call finds an empty map and no
// filter. GDK removes a filter only when function and data both match those it was added with.
void X11Shortcuts::release_all() {
  for (auto& [key, g] : grabs_) (void)grab(g.keycode, g.modifiers, false);
  grabs_.clear();
  if (filtering_) gdk_window_remove_filter(gdk_get_default_root_window(), reinterpret_cast<GdkFilterFunc>(&X11Shortcuts::filter), this);
  filtering_ = false;
}

// Other events continue to GDK, while those of a registered shortcut are consumed.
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
    // A copy, because the handler may unregister its own shortcut and so destroy the entry.
    // Returning right after the call also keeps the loop from advancing an erased iterator.
    auto handler = g.handler;
    handler(press ? ShortcutState::Pressed : ShortcutState::Released);
    return GDK_FILTER_REMOVE;
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace tt::fw::gtk
