// Where the entry menu and the presets menu go: always 8 px inside the window.

export const menuMargin = 8;
/** The presets menu opens upward, this far above its button. */
export const presetGap = 6;

export interface Size {
  width: number;
  height: number;
}

export interface Point {
  left: number;
  top: number;
}

const clamp = (value: number, room: number) => Math.max(menuMargin, Math.min(value, room - menuMargin));

/** The entry menu's top left corner: at the pointer, moved back inside the window. */
export function placeEntryMenu(x: number, y: number, menu: Size, window: Size): Point {
  return { left: clamp(x, window.width - menu.width), top: clamp(y, window.height - menu.height) };
}

/** The presets menu: aligned with its button's left edge, above the button. */
export function placePresetMenu(button: { left: number; top: number }, menu: Size, window: Size): Point {
  return {
    left: clamp(button.left, window.width - menu.width),
    top: Math.max(menuMargin, button.top - menu.height - presetGap),
  };
}
