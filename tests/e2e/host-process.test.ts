import { describe, expect, it } from 'vitest';

import { keloForEachTest } from './harness/kelo-for-each-test';
import { holdsFor, waitFor } from './harness/processes';

const SYSTEM = 'logind:sleep:block|Kelo|Kelo - Keep System Awake';
const DISPLAY = 'screensaver|Kelo|Kelo - Keep Display Awake';

describe('the kelo process', () => {
  const kelo = keloForEachTest();

  it('comes up with its tray icon and its controller, then ends cleanly on SIGINT', async () => {
    const d = await kelo.start();
    const items = await waitFor('a tray item', async () =>
      (await d.trayItems()).length ? d.trayItems() : undefined,
    );
    expect(items).toHaveLength(1);

    const controller = d.controller();
    await controller.started();
    await controller.recordEvents();
    // Nothing announces an event that is not sent: the state monitor polls once a second, so
    // watching for two and a half seconds covers a few of its polls.
    await holdsFor(
      'no events while idle',
      async () => (await controller.events()).length === 0,
      2500,
    );
    expect(await controller.events()).toEqual([]);
    expect(await d.held()).toEqual([]);

    const started = await controller.call('start_caffeinate', {
      duration: 3600,
      keepDisplayOn: true,
    });
    expect(started.ok).toBe(true);
    expect(started.value).toMatchObject({ running: true, pid: d.kelo.process.pid, duration: 3600 });
    expect(await d.held()).toEqual([SYSTEM, DISPLAY].sort());
    const events = await waitFor('caffeinate-running', async () => {
      const seen = (await controller.events()).filter(([name]) => name === 'caffeinate-running');
      return seen.length ? seen : undefined;
    });
    expect(events).toEqual([['caffeinate-running', String(d.kelo.process.pid)]]);

    d.kelo.process.kill('SIGINT');
    expect(await d.kelo.exitWithin(3000)).toEqual({ code: 0, signal: null });
    expect(await d.held()).toEqual([]);
  });

  it('answers every call through the bridge and rejects unknown names', async () => {
    const desktop = await kelo.start();
    const controller = desktop.controller();
    await controller.started();
    expect(await controller.call('check_caffeinate_status')).toEqual({
      ok: true,
      value: { running: false, pid: null, duration: null, starttime: null },
    });
    expect(await controller.call('stop_caffeinate')).toEqual({ ok: false, value: 'NotRunning' });
    const missing = await controller.call('start_caffeinate', { duration: 5 });
    expect(missing.ok).toBe(false);
    expect(String(missing.value)).toContain('keepDisplayOn');
    const unknown = await controller.call('rm_rf');
    expect(unknown.ok).toBe(false);
    expect(String(unknown.value)).toContain('not found');
  });

  it('fails a start cleanly when the desktop has no logind', async () => {
    const desktop = await kelo.start({ fake: ['--no-logind'] });
    const controller = desktop.controller();
    await controller.started();
    expect(await controller.call('start_caffeinate', { keepDisplayOn: true })).toEqual({
      ok: false,
      value: { AssertionCreationFailed: { code: -536870201 } },
    });
    expect(await desktop.held()).toEqual([]);
  });
});
