// The product's mark: a clock face with a check-shaped hand, in the title colour.
export function BrandMark() {
  return (
    <svg class="brand-mark" viewBox="0 0 28 28" width="28" height="28" role="img" aria-label="Tovarin Time">
      <circle cx="14" cy="14" r="12" fill="none" stroke="currentColor" stroke-width="2.4" />
      <path d="M14 7.5V14l4.5 3" fill="none" stroke="currentColor" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round" />
    </svg>
  );
}
