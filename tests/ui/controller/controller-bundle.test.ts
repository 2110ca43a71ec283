import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { Parser } from 'acorn';
import { build } from 'vite';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import type { ControllerState } from '../../../ui/shared/controller-state';
import { FakeHost } from '../fakes/fake-host';
import { runInBareEngine } from '../support/bare-script-engine';
import { FakeAwakeState } from '../support/fake-awake-state';
import { FakeKeyValueStore } from '../support/fake-key-value-store';
import { FakeLoginItem } from '../support/fake-login-item';

const REPO = resolve(import.meta.dirname, '../../..');
let outDir: string;
let source: string;

beforeAll(async () => {
  outDir = mkdtempSync(join(tmpdir(), 'kelo-controller-'));
  process.env['KELO_CONTROLLER_OUT'] = outDir;
  try {
    await build({ configFile: join(REPO, 'vite.controller.config.ts'), logLevel: 'silent' });
  } finally {
    delete process.env['KELO_CONTROLLER_OUT'];
  }
  source = readFileSync(join(outDir, 'controller.js'), 'utf8');
}, 60000);

afterAll(() => rmSync(outDir, { recursive: true, force: true }));

describe('the controller bundle', () => {
  it('is one classic script of ES2016 syntax, no newer', () => {
    // Async functions, object spread, class fields, `catch {`, `??=`, numeric separators and
    // the newer regular expression forms are all syntax errors before ES2017 or later.
    expect(() => Parser.parse(source, { ecmaVersion: 2016, sourceType: 'script' })).not.toThrow();
  });

  it('starts its services in an engine without the newer library, and answers the popover', async () => {
    const host = new FakeHost();
    const awake = new FakeAwakeState(host);
    new FakeKeyValueStore(host, { appsToWatch: ['/usr/share/applications/a.desktop'] });
    new FakeLoginItem(host);
    host.handle('os.locale', () => 'fr-FR');
    host.handle('are_apps_running', () => false);
    const states: ControllerState[] = [];
    host.handle('popover.state', (args) => void states.push(args['state'] as ControllerState));
    const replies: unknown[] = [];
    host.handle('popover.reply', (args) => void replies.push(args));
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);

    const engine = runInBareEngine(source, host);
    try {
      expect(engine['keloServices']).toBeTypeOf('object');
      await vi.waitFor(() => {
        expect(states.at(-1)?.locale).toEqual({ tag: 'fr-FR', answered: true });
        expect(states.at(-1)?.watchedApps).toEqual(['/usr/share/applications/a.desktop']);
      });

      host.emit('popover-command', { id: 3, name: 'start', args: { timeout: 60 } });
      host.emit('popover-command', { id: 4, name: 'watch', args: { paths: 'not a list' } });
      await vi.waitFor(() => expect(replies).toHaveLength(2));
      expect(awake.status()).toMatchObject({ running: true, duration: 60 });
      expect(replies).toContainEqual({
        id: 3,
        ok: true,
        value: { ...awake.status(), error: null },
      });
      expect(replies).toContainEqual({ id: 4, ok: false, value: 'watch: paths must be a list' });
      await vi.waitFor(() => expect(states.at(-1)?.caffeinate.running).toBe(true));
    } finally {
      (engine['keloServices'] as { dispose(): void } | undefined)?.dispose();
      errors.mockRestore();
    }
  });
});
