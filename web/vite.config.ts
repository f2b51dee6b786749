import { defineConfig } from 'vitest/config';

export default defineConfig({
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  build: { outDir: 'dist', emptyOutDir: true, assetsInlineLimit: 0, sourcemap: false },
  test: {
    environment: 'happy-dom',
    include: ['src/**/*.test.{ts,tsx}', 'app/**/*.test.{ts,tsx}', 'config/**/*.test.{ts,tsx}'],
    env: { TZ: 'Europe/Berlin' },
    passWithNoTests: true,
  },
});
