// The walkthrough's illustrations, drawn in the token colours; the shortcut step shows the shortcut.
import type { Step } from './Walkthrough';

const frame = { viewBox: '0 0 240 110', width: 240, height: 110, class: 'walk-art', 'aria-hidden': true } as const;

export function StepArt({ step, shortcut }: { step: Step; shortcut: string }) {
  if (step === 'shortcut') {
    return (
      <div class="walk-art walk-keys" aria-hidden="true">
        <span class="walk-key">{shortcut}</span>
      </div>
    );
  }
  return <svg {...frame}>{drawings[step]}</svg>;
}

const stroke = { stroke: 'var(--border-strong)', 'stroke-width': 3, 'stroke-linecap': 'round', 'stroke-linejoin': 'round' } as const;
const line = { fill: 'none', ...stroke } as const;
const accent = { ...line, stroke: 'var(--accent)' } as const;

const drawings: Record<Exclude<Step, 'shortcut'>, preact.JSX.Element> = {
  welcome: (
    <g>
      <rect x="60" y="14" width="120" height="82" rx="10" fill="var(--bg-sunk)" {...stroke} />
      <path d="M60 38h120" {...line} />
      {[0, 1, 2, 3, 4].map((i) => (
        <rect key={i} x={72 + i * 20} y={50 + (i % 2) * 6} width="12" height={30 - (i % 2) * 6} rx="3" fill={i === 2 ? 'var(--accent)' : 'var(--border-strong)'} />
      ))}
    </g>
  ),
  idle: (
    <g>
      <circle cx="100" cy="56" r="36" fill="var(--bg-sunk)" {...stroke} />
      <path d="M100 34v22l14 10" {...accent} />
      <path d="M160 30h16l-16 18h16M186 58h10l-10 12h10" {...line} stroke-width="2.5" />
    </g>
  ),
  reminder: (
    <g>
      <path d="M96 76V54a24 24 0 0 1 48 0v22l8 8H88z" fill="var(--bg-sunk)" {...stroke} />
      <path d="M112 94h16" {...line} />
      <circle cx="146" cy="30" r="9" fill="var(--accent)" />
    </g>
  ),
  done: (
    <g>
      <circle cx="120" cy="55" r="38" fill="var(--bg-sunk)" {...stroke} />
      <path d="M102 56l12 12 24-26" {...accent} stroke-width="4" />
    </g>
  ),
};
