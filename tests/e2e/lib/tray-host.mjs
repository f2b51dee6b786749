// Tray hosts for end-to-end tests, started inside the test's own sandbox: openbox, xfce4-panel with
// its status-notifier tray at the top of the screen, or trayer (an XEmbed tray); the item as the
// panel sees it over D-Bus; input through xdotool; whole-screen screenshots.
import { spawn, spawnSync } from 'node:child_process';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { waitFor } from './webdriver.mjs';

export const panelHeight = 28;

const panelConfig = `<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="${panelHeight}"/>
      <property name="plugin-ids" type="array"><value type="int" value="1"/><value type="int" value="2"/></property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray">
      <property name="square-icons" type="bool" value="false"/>
    </property>
  </property>
</channel>
`;

export function run(command, args, input) {
  const result = spawnSync(command, args, { encoding: 'utf8', input });
  if (result.status !== 0) throw new Error(`${command} ${args.join(' ')}: ${result.stderr || result.status}`);
  return result.stdout;
}

function ownsName(name) {
  const out = spawnSync('dbus-send', ['--session', '--print-reply', '--dest=org.freedesktop.DBus', '/',
    'org.freedesktop.DBus.NameHasOwner', `string:${name}`], { encoding: 'utf8' });
  return out.stdout.includes('boolean true');
}

function workAreaTop() {
  const out = spawnSync('xprop', ['-root', '_NET_WORKAREA'], { encoding: 'utf8' });
  const values = /=\s*(\d+),\s*(\d+)/.exec(out.stdout ?? '');
  return values ? Number(values[2]) : null;
}

export const watcherRuns = () => ownsName('org.kde.StatusNotifierWatcher');

export function startWindowManager() {
  const wm = spawn('openbox', [], { stdio: 'ignore' });
  process.on('exit', () => wm.kill());
}

// xfce4-panel across the top with its tray, which is the StatusNotifierWatcher.
export async function startPanel(home) {
  const folder = join(home, '.config/xfce4/xfconf/xfce-perchannel-xml');
  await mkdir(folder, { recursive: true });
  await writeFile(join(folder, 'xfce4-panel.xml'), panelConfig);
  const panel = spawn('xfce4-panel', [], { stdio: 'ignore' });
  await waitFor(async () => ownsName('org.kde.StatusNotifierWatcher'), 20000, 'the panel to watch for tray items');
  // The window manager leaves the panel's strip out of the work area only after the panel set its strut.
  await waitFor(async () => (workAreaTop() ?? 0) >= panelHeight, 20000, 'the work area below the panel');
  return panel;
}

export function startTrayer() {
  const trayer = spawn('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'request', '--height',
    String(panelHeight), '--SetDockType', 'true', '--SetPartialStrut', 'true', '--expand', 'true'], { stdio: 'ignore' });
  process.on('exit', () => trayer.kill());
  return trayer;
}

// The bus name of the application's StatusNotifierItem, once it has one.
export function itemName() {
  const names = run('dbus-send', ['--session', '--print-reply', '--dest=org.freedesktop.DBus', '/', 'org.freedesktop.DBus.ListNames']);
  return names.match(/org\.kde\.StatusNotifierItem-\d+-\d+/)?.[0] ?? null;
}

function itemProperty(name, property) {
  return run('gdbus', ['call', '--session', '--dest', name, '--object-path', '/StatusNotifierItem', '--method',
    'org.freedesktop.DBus.Properties.Get', 'org.kde.StatusNotifierItem', property]);
}

export function itemLabel(name) {
  return itemProperty(name, 'XAyatanaLabel').match(/<'(.*)'>/)?.[1] ?? null;
}

// Width and height of the item's pixmap, as the panel reads them.
export function itemPixmapSize(name) {
  const match = itemProperty(name, 'IconPixmap').match(/\[\((\d+), (\d+),/);
  return match ? { width: Number(match[1]), height: Number(match[2]) } : null;
}

// Clicks a dbusmenu item of the item's exported menu by its label once it is enabled, as the panel does.
export async function clickMenuItem(name, label) {
  const path = itemProperty(name, 'Menu').match(/objectpath '([^']+)'/)[1];
  const escaped = label.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const id = await waitFor(async () => {
    const layout = run('gdbus', ['call', '--session', '--dest', name, '--object-path', path, '--method',
      'com.canonical.dbusmenu.GetLayout', '0', '10', '@as []']);
    const item = layout.match(new RegExp(`\\((\\d+), (\\{[^}]*'label': <'${escaped}'>[^}]*\\})`));
    return item && !item[2].includes("'enabled': <false>") ? item[1] : null;
  }, 10000, `the menu item ${label} enabled`);
  run('gdbus', ['call', '--session', '--dest', name, '--object-path', path, '--method', 'com.canonical.dbusmenu.Event',
    id, 'clicked', '<0>', '0']);
}

export const xdotool = (...args) => run('xdotool', args.map(String));

export async function screenshotRoot(name) {
  const folder = process.env.TT_E2E_SCREENSHOTS;
  if (!folder) return;
  await mkdir(folder, { recursive: true });
  run('import', ['-window', 'root', join(folder, name)]);
}

// The X geometry of the visible windows titled exactly `title`, as the X server places them.
export function windowFrames(title) {
  const found = spawnSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`], { encoding: 'utf8' });
  return found.stdout.split('\n').filter(Boolean).map((id) => {
    const info = run('xwininfo', ['-id', id]);
    const field = (label) => Number(info.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
    return { id, x: field('Absolute upper-left X'), y: field('Absolute upper-left Y'), width: field('Width'), height: field('Height') };
  });
}

// Whether two frames share any pixel.
export const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
