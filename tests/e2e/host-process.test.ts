import { describe, expect, it } from 'vitest';

import { installBridgeProbe, probeCall, probeEvents } from './harness/bridge-probe';
import { keloForEachTest } from './harness/kelo-for-each-test';
import { holdsFor, waitFor } from './harness/processes';

const SYSTEM = 'logind:sleep:block|Kelo|Kelo - Keep System Awake';
const DISPLAY = 'screensaver|Kelo|Kelo - Keep Display Awake';

describe('the kelo process', () => {
  const kelo = keloForEachTest();

  it('comes up with its tray icon and popover page, then ends cleanly on SIGINT', async () => {
    const d = await kelo.start();
    const items = await waitFor('a tray item', async () =>
      (await d.trayItems()).length ? d.trayItems() : undefined,
    );
    expect(items).toHaveLength(1);

    const page = await d.page();
    expect(await page.evaluate<string>('document.title')).toBe('kelo');
    expect(await page.evaluate<boolean>('!!document.querySelector("app-root")')).toBe(true);

    await installBridgeProbe(page);
    // Nothing announces an event that is not sent: the state monitor polls once a second, so
    // watching for two and a half seconds covers a few of its polls.
    await holdsFor(
      'no events while idle',
      async () => (await probeEvents(page)).length === 0,
      2500,
    );
    expect(await probeEvents(page)).toEqual([]);
    expect(await d.held()).toEqual([]);

    const started = await probeCall(page, 'start_caffeinate', {
      duration: 3600,
      keepDisplayOn: true,
    });
    expect(started.ok).toBe(true);
    expect(started.value).toMatchObject({ running: true, pid: d.kelo.process.pid, duration: 3600 });
    expect(await d.held()).toEqual([SYSTEM, DISPLAY].sort());
    const events = await waitFor('caffeinate-running', async () => {
      const seen = await probeEvents(page);
      return seen.length ? seen : undefined;
    });
    expect(events).toEqual([['caffeinate-running', String(d.kelo.process.pid)]]);
    page.close();

    d.kelo.process.kill('SIGINT');
    expect(await d.kelo.exitWithin(3000)).toEqual({ code: 0, signal: null });
    expect(await d.held()).toEqual([]);
  });

  it('answers every call through the bridge and rejects unknown names', async () => {
    const desktop = await kelo.start();
    const page = await desktop.page();
    await installBridgeProbe(page);
    expect(await probeCall(page, 'check_caffeinate_status')).toEqual({
      ok: true,
      value: { running: false, pid: null, duration: null, starttime: null },
    });
    expect(await probeCall(page, 'stop_caffeinate')).toEqual({ ok: false, value: 'NotRunning' });
    const missing = await probeCall(page, 'start_caffeinate', { duration: 5 });
    expect(missing.ok).toBe(false);
    expect(String(missing.value)).toContain('keepDisplayOn');
    const unknown = await probeCall(page, 'rm_rf');
    expect(unknown.ok).toBe(false);
    expect(String(unknown.value)).toContain('not found');
    page.close();
  });

  it('fails a start cleanly when the desktop has no logind', async () => {
    const desktop = await kelo.start({ fake: ['--no-logind'] });
    const page = await desktop.page();
    await installBridgeProbe(page);
    expect(await probeCall(page, 'start_caffeinate', { keepDisplayOn: true })).toEqual({
      ok: false,
      value: { AssertionCreationFailed: { code: -536870201 } },
    });
    expect(await desktop.held()).toEqual([]);
    page.close();
  });
});
