import { defineConfig } from 'vitest/config';

// Page tests: the popover pages, built with a simulated host, in the distribution's Chromium.
export default defineConfig({
  test: {
    include: ['tests/pages/**/*.test.ts'],
    environment: 'node',
    globalSetup: ['tests/pages/support/global-setup.ts'],
    testTimeout: 30000,
    hookTimeout: 60000,
    // Each file starts its own browser; the machine is shared.
    fileParallelism: false,
  },
});
