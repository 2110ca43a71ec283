import { resolve } from 'node:path';
import { defineConfig } from 'vite';
import { platformDefine } from '../../../ui/platform-define';

const repo = resolve(import.meta.dirname, '../../..');

/** Where the preview is built; the page tests serve it from there. */
const PREVIEW_OUT = resolve(repo, 'build/pages-preview');

// The page preview: the UI's pages on a simulated host, built like the shipped UI (Chromium 102)
// but into a folder of its own, so it never ends up in the executable.
export default defineConfig({
  root: import.meta.dirname,
  base: '/',
  publicDir: resolve(repo, 'ui/public'),
  logLevel: 'warn',
  define: platformDefine(),
  build: {
    target: 'chrome102',
    outDir: PREVIEW_OUT,
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
});
