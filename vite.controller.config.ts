import { resolve } from 'node:path';
import { defineConfig } from 'vite';

import { platformDefine } from './ui/platform-define';

// The controller, one classic script for the resident's script engine (Qt 6.4's QJSEngine):
// no modules, and syntax of ES2016 at most, since that engine rejects async functions, object
// spread, class fields and the newer operators.
export default defineConfig({
  define: platformDefine(),
  logLevel: 'warn',
  build: {
    target: 'es2016',
    outDir:
      process.env.KELO_CONTROLLER_OUT ?? resolve(import.meta.dirname, 'build/controller-dist'),
    emptyOutDir: true,
    minify: false,
    lib: {
      entry: resolve(import.meta.dirname, 'ui/controller/controller-main.ts'),
      formats: ['iife'],
      name: 'keloController',
      fileName: () => 'controller.js',
    },
  },
});
