import { defineConfig } from 'vitest/config';

// Whole-program tests: the built executable on a private virtual desktop.
export default defineConfig({
  test: {
    include: ['tests/e2e/**/*.test.ts'],
    environment: 'node',
    testTimeout: 90000,
    hookTimeout: 30000,
    fileParallelism: false,
  },
});
