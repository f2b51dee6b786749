// The hidden popover keeps its once-a-second timers: its page is not throttled while hidden.
import { assert, invoke, openWindow } from './lib/app.mjs';

export const args = ['--automation'];

export const tests = [
  {
    name: 'a hidden main still ticks once a second',
    async run({ driver }) {
      await openWindow(driver, 'index.html');
      const visible = await invoke(driver, 'fw:window.is_visible');
      assert(visible.ok && visible.value === false, 'main must be hidden');
      const ticks = await driver.executeAsync(`const done = arguments[0];
        const at = [];
        const timer = setInterval(() => {
          at.push(performance.now());
          if (at.length === 16) { clearInterval(timer); done({ at, hidden: document.hidden }); }
        }, 1000);`);
      assert(ticks.hidden, 'the page must count as hidden');
      const gaps = ticks.at.slice(1).map((t, i) => t - ticks.at[i]);
      // Throttled, a hidden page ticks once per two seconds after its first few seconds hidden.
      assert(Math.max(...gaps) < 1500, `gaps between ticks: ${gaps.map(Math.round).join(', ')} ms`);
    },
  },
];
