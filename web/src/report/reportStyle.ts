// The report page's own rules, drawn on top of the design tokens.
export const reportRules = `
body { margin: 0; background: var(--bg); color: var(--fg); font: var(--text-sm)/1.45 var(--font); }
main { max-width: 1100px; margin: 0 auto; padding: 32px 20px 72px; }
h1 { margin: 0 0 4px; color: var(--title); font-size: var(--text-2xl); font-weight: 700; }
.sub { margin: 0 0 20px; color: var(--fg-muted); }
.card { background: var(--bg-raised); border-radius: var(--radius); box-shadow: var(--shadow); overflow: hidden; }
.scroll { overflow-x: auto; }
table { width: 100%; min-width: 720px; border-collapse: collapse; font-size: var(--text-xs); }
th, td { padding: 8px 12px; text-align: right; white-space: nowrap; border-bottom: 1px solid var(--border); }
th.what, td.what { text-align: left; white-space: normal; min-width: 220px; }
thead th { background: var(--bg-sunk); color: var(--fg-subtle); text-transform: uppercase; letter-spacing: 0.06em; font-size: 12px; font-weight: 600; }
thead th span { display: block; }
thead th .weekday { font-weight: 700; color: var(--fg); }
td { font-family: var(--mono); font-variant-numeric: tabular-nums; }
td.what { font-family: var(--font); }
.title { color: var(--title); font-weight: 600; overflow-wrap: anywhere; }
.client { color: var(--fg-muted); font-size: 12px; overflow-wrap: anywhere; }
.none { opacity: 0.5; color: var(--fg-muted); }
.total, tfoot td { font-weight: 700; color: var(--title); }
tfoot td { border-bottom: 0; background: var(--bg-sunk); }
tfoot td.what { font-family: var(--font); }
.tag { display: inline-block; margin-left: 6px; padding: 0 5px; border: 1px solid var(--warn); border-radius: 4px; color: var(--warn); font-size: 10px; font-weight: 600; letter-spacing: 0.05em; text-transform: uppercase; vertical-align: 2px; }
tr.unmatched .title { color: var(--fg-muted); }
td a { color: inherit; text-decoration: none; border-bottom: 1px dashed var(--border-strong); }
td a:hover { color: var(--accent); border-bottom-color: var(--accent); }
td.detail { text-align: left; white-space: normal; padding-top: 0; }
td.detail summary { cursor: pointer; color: var(--fg-muted); font-family: var(--font); }
td.detail ul { margin: 6px 0 4px; padding: 0 0 0 4px; list-style: none; font: 12px/1.5 var(--mono); color: var(--fg-muted); }
td.detail li { overflow-wrap: anywhere; }
td.detail .hours { display: inline-block; min-width: 44px; color: var(--fg); }
td.empty { text-align: center; white-space: normal; font-family: var(--font); color: var(--fg-muted); padding: 28px 12px; }
.copy { height: 26px; padding: 0 10px; border: 1px solid var(--border-strong); border-radius: 6px; background: var(--btn-fill); color: var(--fg); font: 12px var(--font); cursor: pointer; transition: background var(--dur-1) var(--ease); }
.copy:hover { background: var(--btn-fill-hover); }
.copy.copied { color: var(--success); border-color: var(--success); }
.note { max-width: 70ch; margin: 20px 0 0; }
footer { max-width: 74ch; margin-top: 28px; color: var(--fg-muted); font-size: var(--text-xs); }
footer b { color: var(--fg); }
@media (prefers-reduced-motion: reduce) { * { transition: none !important; } }
`;
