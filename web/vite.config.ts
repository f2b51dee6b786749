import { defineConfig } from 'vitest/config';

// The service origin is a build constant, handed over by the build (CMake's TOVARIN_SERVICE_ORIGIN).
const serviceOrigin = process.env.TOVARIN_SERVICE_ORIGIN || 'http://127.0.0.1:47900';

export default defineConfig({
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  define: { __SERVICE_ORIGIN__: JSON.stringify(serviceOrigin) },
  build: { outDir: 'dist', emptyOutDir: true, assetsInlineLimit: 0, sourcemap: false },
  test: {
    environment: 'happy-dom',
    include: ['src/**/*.test.{ts,tsx}', 'app/**/*.test.{ts,tsx}', 'config/**/*.test.{ts,tsx}'],
    env: { TZ: 'Europe/Berlin' },
    passWithNoTests: true,
  },
});
