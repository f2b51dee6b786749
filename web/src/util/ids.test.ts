import { describe, expect, it } from 'vitest';
import { newEntryId } from './ids';

const fixed = (byte: number) => () => new Uint8Array(16).fill(byte);

describe('newEntryId', () => {
  it('encodes the millisecond clock and the random bytes in the 32-symbol alphabet', () => {
    expect(newEntryId(0, fixed(0))).toBe('0'.repeat(26));
    // 255 mod 32 = 31 → Z; 32 mod 32 = 0
    expect(newEntryId(32 ** 10 - 1, fixed(255))).toBe('Z'.repeat(26));
    expect(newEntryId(1766300000000, fixed(32 + 10))).toMatch(/^[0-9A-HJKMNP-TV-Z]{10}A{16}$/);
  });

  it('sorts ids in creation order and shares the time part within one millisecond', () => {
    const a = newEntryId(1766300000000);
    const b = newEntryId(1766300000000);
    const c = newEntryId(1766300000001);
    expect(a.slice(0, 10)).toBe(b.slice(0, 10));
    expect([c, a].sort()[0]).toBe(a);
    expect(a).toHaveLength(26);
    expect(a).not.toMatch(/[ILOU]/);
  });
});
