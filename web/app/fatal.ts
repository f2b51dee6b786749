// The full-window report drawn when a window fails; only the first failure is shown.
import type { NativeBridge } from '../src/native/bridge';

export const fatalId = 'fatal-overlay';
export const fatalHeading = 'Tovarin Time could not draw this window.';

export function describeError(error: unknown): string {
  if (error instanceof Error) return `${error.name}: ${error.message}\n\n${error.stack ?? ''}`;
  return String(error);
}

export function showFatal(bridge: NativeBridge, reason: string, error: unknown, doc: Document = document): void {
  if (doc.getElementById(fatalId)) return;
  const text = `${fatalHeading}\n\n${reason}\n\n${describeError(error)}`;
  const overlay = doc.createElement('pre');
  overlay.id = fatalId;
  overlay.textContent = text;
  overlay.setAttribute(
    'style',
    [
      'position:fixed',
      'inset:0',
      'z-index:2147483647',
      'margin:0',
      'padding:16px',
      'font:12px/1.4 ui-monospace,SFMono-Regular,Menlo,monospace',
      'white-space:pre-wrap',
      'overflow-wrap:anywhere',
      'word-break:break-word',
      'color:#C8C8C8',
      'background:#181818',
      'overflow:auto',
      'user-select:text',
      '-webkit-user-select:text',
    ].join(';'),
  );
  doc.body.appendChild(overlay);
  bridge.invoke('setting_set', { key: 'last_fatal', value: text }).catch(() => {
    /* the report is on screen */
  });
}
