// Entry ids: 10 characters of the millisecond clock, most significant first, then 16 random ones.

const alphabet = '0123456789ABCDEFGHJKMNPQRSTVWXYZ';

export type RandomBytes = (count: number) => Uint8Array;

export const cryptoBytes: RandomBytes = (count) => crypto.getRandomValues(new Uint8Array(count));

export function newEntryId(nowMs: number = Date.now(), random: RandomBytes = cryptoBytes): string {
  let value = Math.max(0, Math.floor(nowMs));
  let time = '';
  for (let i = 0; i < 10; i++) {
    time = alphabet[value % 32] + time;
    value = Math.floor(value / 32);
  }
  let tail = '';
  for (const byte of random(16)) tail += alphabet[byte % 32];
  return time + tail;
}
