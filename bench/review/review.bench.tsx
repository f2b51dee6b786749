// The activity review drawn for a full day of 5-second activity (08:00 to 18:00, the front window
// changing every 5 minutes, a screenshot every 10) from its first render to its last group on
// screen, beside the same number of plain rows drawn with the same texts.
import { render } from 'preact';
import { bench, describe } from 'vitest';
import { nativeCommands } from '../../web/src/native/commands';
import { FakeBridge } from '../../web/src/native/testing/fakeBridge';
import { ActivityReview } from '../../web/src/review/ActivityReview';
import { activityRows, groupActivity } from '../../web/src/tracker';
import { dayBounds } from '../../web/src/util/calendar';

const day = '2026-03-10';
const [from, to] = dayBounds(day);
const windows = [
  { app_key: 'editor', app: 'Editor', title: 'main.cpp — tovarin', url: '' },
  { app_key: 'web', app: 'Browser', title: 'Docs', url: 'https://www.docs.org/guide' },
  { app_key: 'term', app: 'Terminal', title: '', url: '' },
];
const rows: Record<string, unknown>[] = [];
for (let t = from + 8 * 3600, id = 1; t < from + 18 * 3600; t += 5, id++) {
  rows.push({ id, ...windows[Math.floor((t - from) / 300) % windows.length], keys: 0, clicks: 0, started_at: t, ended_at: t + 5 });
}
const shots = Array.from({ length: 60 }, (_, i) => ({ id: i, taken_at: from + 8 * 3600 + i * 600 + 1, path: `${i}.jpg`, app_key: '', app: '' }));
const groups = groupActivity(activityRows(rows), 'dynamic', from, to);

const bridge = new FakeBridge()
  .on('activity_for_range', () => rows)
  .on('entries_for_day', () => [])
  .on('activity_support', () => ({ foreground: true, titles: true, input: true }))
  .on('activity_permission', () => ({ titles: true }))
  .on('setting_get', ({ key }) => (key === 'activity_enabled' ? '1' : null))
  .on('shot_support', () => true)
  .on('shots_for_range', () => shots)
  .on('shot_dir', () => '/data/shots')
  .on('cache_get', () => []);
const commands = nativeCommands(bridge);

const drawn = (root: HTMLElement, count: number) =>
  new Promise<void>((resolve) => {
    const check = () => (root.querySelectorAll('.review-group').length === count && root.querySelector('.review-shots') ? resolve() : setTimeout(check, 0));
    check();
  });

describe(`the review of a full day (${rows.length} blocks, ${groups.length} groups)`, () => {
  bench('ActivityReview, from render to every group drawn', async () => {
    const root = document.createElement('div');
    document.body.append(root);
    render(
      <ActivityReview bridge={bridge} commands={commands} rules={[]} onOpenRecordingSettings={() => {}} onCreateRule={() => {}} now={() => new Date((from + 20 * 3600) * 1000)} />,
      root,
    );
    await drawn(root, groups.length);
    render(null, root);
    root.remove();
  });
  bench('baseline: the same number of plain rows with the same texts', async () => {
    const root = document.createElement('div');
    document.body.append(root);
    render(
      <div>
        {groups.map((g) => (
          <button type="button" class="review-group" key={g.key}>
            <span>{g.label}</span>
            <span>{g.app}</span>
          </button>
        ))}
        <div class="review-shots" />
      </div>,
      root,
    );
    await drawn(root, groups.length);
    render(null, root);
    root.remove();
  });
});
