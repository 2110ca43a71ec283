import { resolve } from 'node:path';
import { defineConfig } from 'vite';

import { translationAssetsPlugin } from './ui/i18n/translation-assets-plugin';
import { platformDefine } from './ui/platform-define';

// The UI is compiled into the executable; the web engine there is Chromium 102.
export default defineConfig({
  root: resolve(import.meta.dirname, 'ui'),
  base: '/',
  plugins: [translationAssetsPlugin()],
  define: platformDefine(),
  publicDir: resolve(import.meta.dirname, 'ui/public'),
  build: {
    target: 'chrome102',
    outDir: process.env.KELO_UI_OUT ?? resolve(import.meta.dirname, 'build/ui-dist'),
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
});
