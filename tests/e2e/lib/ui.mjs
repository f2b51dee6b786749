// Steps a test takes in the application's pages as a person would: clicks by text, screenshots,
// the theme.
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { assertEqual, invoke } from './app.mjs';
import { waitFor } from './webdriver.mjs';

// Clicks the first enabled element matching `selector` (and `text`, when given) once it exists.
export async function click(driver, selector, text, what) {
  await waitFor(
    () =>
      driver.execute(
        `const found = [...document.querySelectorAll(arguments[0])]
           .find((e) => arguments[1] === null || e.textContent.trim() === arguments[1]);
         if (!found || found.disabled) return false;
         found.click();
         return true;`,
        [selector, text ?? null],
      ),
    20000,
    what,
  );
}

export async function screenshot(driver, name) {
  const folder = process.env.TT_E2E_SCREENSHOTS;
  if (!folder) return;
  await mkdir(folder, { recursive: true });
  // WebKit's screenshot waits for the page's next drawing, and a page at rest draws nothing: one
  // corner pixel flickers between two transparent colours until the screenshot is taken.
  await driver.execute(`const dot = document.createElement('div');
    dot.id = 'e2e-redraw';
    dot.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none';
    document.body.append(dot);
    let odd = false;
    window.e2eRedraw = setInterval(() => (dot.style.background = (odd = !odd) ? 'rgba(0,0,0,0.01)' : 'rgba(0,0,0,0)'), 30);`);
  const png = await driver.command('GET', '/screenshot');
  await driver.execute("clearInterval(window.e2eRedraw); document.getElementById('e2e-redraw').remove();");
  await writeFile(join(folder, name), Buffer.from(png, 'base64'));
}

// Chooses the theme as the settings window does: stored, then announced to every window.
export async function useTheme(driver, theme) {
  assertEqual((await invoke(driver, 'setting_set', { key: 'theme', value: theme })).ok, true, 'theme stored');
  assertEqual((await invoke(driver, 'fw:event.emit', { event: 'theme-changed', payload: theme })).ok, true, 'theme announced');
  await waitFor(() => driver.execute('return document.documentElement.dataset.theme === arguments[0];', [theme]), 5000, `the ${theme} theme`);
  await driver.executeAsync('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));');
}
