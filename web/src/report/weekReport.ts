// The week report: one week of recorded activity as a self-contained HTML page, a line per project
// a rule names and per application no rule covers, with links that open the app's own entry form.
// Every piece of foreign text (titles, addresses, names) is escaped where it lands, and the page's
// policy loads nothing and runs nothing but its own Copy script.
import type { CacheRow, StoreRow, TrackerRule } from '../native/types';
import { activityRows, firstMatchingRule, groupActivity, isLoginWindow } from '../tracker';
import { dayBounds, weekDays } from '../util/calendar';
import { copyScript, copyScriptHash } from './copyScript';
import { reportRules } from './reportStyle';

export const detailRows = 20;
export const noteLabels = 6;
export const linkNotesLength = 500;

export interface DetailRow {
  label: string;
  seconds: number;
}

export interface ReportLine {
  key: string;
  title: string;
  client: string;
  matched: boolean;
  projectId: string | null;
  activityId: string | null;
  days: Record<string, number>;
  seconds: number;
  detail: DetailRow[];
  detailCount: number;
}

export interface WeekReport {
  days: string[];
  dayTotals: Record<string, number>;
  lines: ReportLine[];
  seconds: number;
  unmatchedSeconds: number;
}

export function buildWeekReport(
  rowsPerDay: readonly (readonly StoreRow[])[],
  days: readonly string[],
  rules: readonly TrackerRule[],
  projects: readonly CacheRow[],
): WeekReport {
  const report: WeekReport = { days: [...days], dayTotals: {}, lines: [], seconds: 0, unmatchedSeconds: 0 };
  const lines = new Map<string, ReportLine>();
  const detailIndex = new Map<ReportLine, Map<string, DetailRow>>();
  days.forEach((day, i) => {
    report.dayTotals[day] = 0;
    const [from, to] = dayBounds(day);
    for (const group of groupActivity(activityRows(rowsPerDay[i] ?? []), 'item', from, to)) {
      if (isLoginWindow(group)) continue;
      const rule = firstMatchingRule(rules, { app: group.app, title: group.label, url: group.url });
      const key = rule ? `p:${rule.project_id}` : `app:${group.app_key}`;
      let line = lines.get(key);
      if (!line) {
        const project = rule ? projects.find((p) => p.id === rule.project_id) : undefined;
        line = {
          key,
          title: rule ? (project?.label ?? (rule.description || rule.term)) : group.app,
          client: project?.sub ?? '',
          matched: rule !== null,
          projectId: rule ? rule.project_id : null,
          activityId: rule ? rule.activity_id : null,
          days: {},
          seconds: 0,
          detail: [],
          detailCount: 0,
        };
        lines.set(key, line);
        detailIndex.set(line, new Map());
      }
      line.days[day] = (line.days[day] ?? 0) + group.seconds;
      line.seconds += group.seconds;
      report.dayTotals[day] += group.seconds;
      report.seconds += group.seconds;
      if (!rule) report.unmatchedSeconds += group.seconds;
      const labels = detailIndex.get(line)!;
      const known = labels.get(group.label);
      if (known) known.seconds += group.seconds;
      else {
        const added = { label: group.label, seconds: group.seconds };
        labels.set(group.label, added);
        line.detail.push(added);
        line.detailCount += 1;
      }
    }
  });
  for (const line of lines.values()) {
    line.detail = [...line.detail].sort((a, b) => b.seconds - a.seconds).slice(0, detailRows);
  }
  report.lines = [...lines.values()].sort((a, b) => Number(b.matched) - Number(a.matched) || b.seconds - a.seconds);
  return report;
}

const htmlEscapes: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

/** Text made safe for element text and quoted attribute values. */
export function escapeHtml(text: string): string {
  return wellFormed(text).replace(/[&<>"']/g, (c) => htmlEscapes[c]);
}

/** Lone surrogate halves (what bad UTF-8 can leave behind) as the replacement character. */
export function wellFormed(text: string): string {
  return String(text).replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, '\uFFFD');
}

export function reportHours(seconds: number): string {
  return (seconds / 3600).toFixed(2);
}

const months = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

export function shortDate(day: string): string {
  const [, month, date] = day.split('-').map(Number);
  return `${date} ${months[month - 1]}`;
}

export function lineNotes(line: Pick<ReportLine, 'detail'>): string {
  return line.detail
    .slice(0, noteLabels)
    .map((d) => d.label)
    .join(', ');
}

const dayForm = /^[0-9]{4}-[0-9]{2}-[0-9]{2}$/;
const idForm = /^[A-Za-z0-9_-]{1,64}$/;

/** The first `count` characters (code points, not UTF-16 units). */
function firstCharacters(text: string, count: number): string {
  let out = '';
  let taken = 0;
  for (const c of text) {
    if (taken++ === count) break;
    out += c;
  }
  return out;
}

/**
 * The deep link of one day figure, built only from checked values: a day of the link's form, whole
 * seconds within one day, ids the link accepts (others are left out), and the notes cut to the
 * length the link keeps. Null when the day or the seconds would be refused.
 */
export function entryLink(day: string, seconds: number, line: Pick<ReportLine, 'matched' | 'projectId' | 'activityId' | 'detail'>): string | null {
  const whole = Math.round(seconds);
  if (!dayForm.test(day) || !Number.isFinite(whole) || whole < 0 || whole > 86_400) return null;
  const parts = [
    `day=${encodeURIComponent(day)}`,
    `seconds=${whole}`,
    `notes=${encodeURIComponent(wellFormed(firstCharacters(lineNotes(line), linkNotesLength)))}`,
  ];
  if (line.matched && line.projectId && idForm.test(line.projectId)) parts.push(`project=${encodeURIComponent(line.projectId)}`);
  if (line.matched && line.activityId && idForm.test(line.activityId)) parts.push(`activity=${encodeURIComponent(line.activityId)}`);
  return `tovarin-time://entry?${parts.join('&')}`;
}

export interface RenderOptions {
  theme: 'light' | 'dark' | null;
  generatedAt: string;
}

const weekdayLetters = ['M', 'T', 'W', 'T', 'F', 'S', 'S'];
const dash = '<span class="none">—</span>';

/** The page's policy: nothing loads, nothing is framed or submitted, and only the Copy script runs. */
export const reportPolicy = [
  "default-src 'none'",
  "style-src 'unsafe-inline'",
  `script-src '${copyScriptHash}'`,
  "base-uri 'none'",
  "form-action 'none'",
  "frame-ancestors 'none'",
].join('; ');

function dayCell(line: ReportLine, day: string): string {
  const seconds = line.days[day];
  if (!seconds) return `<td>${dash}</td>`;
  const link = entryLink(day, seconds, line);
  const hours = reportHours(seconds);
  if (!link) return `<td>${hours}</td>`;
  return `<td><a href="${escapeHtml(link)}" title="Add a time entry for this day">${hours}</a></td>`;
}

function detailSummary(line: ReportLine): string {
  if (line.detail.length < line.detailCount) return `top ${line.detail.length} of ${line.detailCount} windows`;
  return `${line.detailCount} window${line.detailCount === 1 ? '' : 's'}`;
}

function lineRows(line: ReportLine, days: readonly string[]): string {
  const unmatched = line.matched ? '' : ' class="unmatched"';
  const tag = line.matched ? '' : ' <span class="tag">no rule</span>';
  const client = line.client ? `<div class="client">${escapeHtml(line.client)}</div>` : '';
  const notes = firstCharacters(lineNotes(line), linkNotesLength);
  const hours = reportHours(line.seconds);
  const detail = line.detail
    .map((d) => `<li><span class="hours">${reportHours(d.seconds)}</span> ${escapeHtml(d.label)}</li>`)
    .join('');
  return (
    `<tr${unmatched}><td class="what"><div class="title">${escapeHtml(line.title)}${tag}</div>${client}</td>` +
    days.map((day) => dayCell(line, day)).join('') +
    `<td class="total">${hours}</td>` +
    `<td><button type="button" class="copy" data-hours="${hours}" data-notes="${escapeHtml(notes)}">Copy</button></td></tr>` +
    `<tr${unmatched}><td class="detail" colspan="${days.length + 3}"><details><summary>${detailSummary(line)}</summary>` +
    `<ul>${detail}</ul></details></td></tr>`
  );
}

export function renderWeekReport(report: WeekReport, tokens: string, options: RenderOptions): string {
  const days = report.days;
  const monday = days[0];
  const sunday = days[days.length - 1];
  const heading = `Week of ${shortDate(monday)}`;
  const generated = options.generatedAt ? ` · generated ${escapeHtml(options.generatedAt)}` : '';
  const theme = options.theme === 'light' || options.theme === 'dark' ? ` data-theme="${options.theme}"` : '';
  const header =
    '<tr><th class="what">What</th>' +
    days.map((day, i) => `<th><span class="weekday">${weekdayLetters[i]}</span><span>${shortDate(day)}</span></th>`).join('') +
    '<th>Total</th><th></th></tr>';
  const body =
    report.lines.length > 0
      ? report.lines.map((line) => lineRows(line, days)).join('')
      : `<tr><td class="empty" colspan="${days.length + 3}">Nothing was recorded this week. Activity recording only keeps 30 days, so an older week may have aged out.</td></tr>`;
  const footer =
    '<tr class="totals"><td class="what">Recorded</td>' +
    days.map((day) => `<td>${report.dayTotals[day] ? reportHours(report.dayTotals[day]) : dash}</td>`).join('') +
    `<td class="total">${reportHours(report.seconds)}</td><td></td></tr>`;
  const note =
    report.unmatchedSeconds > 0
      ? `<p class="note"><b>${reportHours(report.unmatchedSeconds)}h</b> of this week matched no autotracker rule, so it is listed by the window that was in front rather than by project. Adding a rule in <b>Settings → Tracking</b> names it here next time.</p>`
      : '';
  return [
    '<!doctype html>',
    `<html lang="en"${theme}>`,
    '<head>',
    '<meta charset="utf-8">',
    `<meta http-equiv="Content-Security-Policy" content="${reportPolicy}">`,
    '<meta name="referrer" content="no-referrer">',
    '<meta name="viewport" content="width=device-width, initial-scale=1">',
    `<title>${heading} — Activity</title>`,
    `<style>${tokens.replace(/<\//g, '<\\/')}\n${reportRules}</style>`,
    '</head>',
    '<body>',
    '<main>',
    `<h1>${heading}</h1>`,
    `<p class="sub">${shortDate(monday)} – ${shortDate(sunday)} ${monday.slice(0, 4)} · ${reportHours(report.seconds)} hours recorded${generated}</p>`,
    `<div class="card"><div class="scroll"><table><thead>${header}</thead><tbody>${body}</tbody><tfoot>${footer}</tfoot></table></div></div>`,
    note,
    '<footer>',
    '<p><b>Click any figure in a day column to add a time entry for it.</b> The app opens its usual form with that day, those hours and the windows behind them already filled in — you still choose whether to save it. Nothing on this page can create an entry on its own.</p>',
    '<p>Built from activity recorded on this computer. It was never uploaded — this page was written to a local file and opened in your browser, and nothing on it has been sent anywhere.</p>',
    '<p><b>Recorded time is not billable time.</b> A call, a meeting or a conversation away from the keyboard records as nothing, and the app itself and your lock screen are excluded.</p>',
    '</footer>',
    '</main>',
    `<script>${copyScript}</script>`,
    '</body>',
    '</html>',
  ].join('\n');
}

export interface ReportSources {
  activityForRange(from: number, to: number): Promise<StoreRow[]>;
  trackerRules(): Promise<TrackerRule[]>;
  allProjects(): Promise<CacheRow[]>;
  writeWeekSummary(html: string): Promise<unknown>;
}

/** Builds, renders and writes the report of the week holding `day`; fails when a day cannot be read or the file cannot be written. */
export async function writeWeekReport(
  sources: ReportSources,
  day: string,
  tokens: string,
  theme: 'light' | 'dark' | null,
  now: Date = new Date(),
): Promise<void> {
  const days = weekDays(day);
  const rows = await Promise.all(days.map((d) => sources.activityForRange(...dayBounds(d))));
  const rules = await sources.trackerRules().catch(() => [] as TrackerRule[]);
  const projects = await sources.allProjects().catch(() => [] as CacheRow[]);
  const report = buildWeekReport(rows, days, rules, projects);
  const generatedAt = now.toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' });
  await sources.writeWeekSummary(renderWeekReport(report, tokens, { theme, generatedAt }));
}
