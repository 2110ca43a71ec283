import { dbusCall, replyStrings } from '../../tests/e2e/harness/dbus';
import { PanelMenu } from '../../tests/e2e/harness/panel-menu';
import { sleep, waitFor } from '../../tests/e2e/harness/processes';
import { BenchDesktop, type BenchTools } from './bench-desktop';
import { seedBundles, startWatchedApp } from './fixture';
import {
  borrowHostObject,
  bridgeRoundTrip,
  installedAppsScan,
  keloPage,
  type RoundTrip,
  type ScanFigures,
} from './page-figures';
import { idleCost, treeCounters, treeMemory, type IdleCost, type TreeMemory } from './proc-tree';
import type { Target } from './targets';

export interface StartupSample {
  startupMs: number;
  memory: TreeMemory;
}

const SETTLE_AFTER_START_MS = 5000;

/** One launch on a fresh desktop: time until the tray is ready, then memory once settled. */
export async function startupSample(target: Target, tools: BenchTools): Promise<StartupSample> {
  const desktop = new BenchDesktop(tools);
  try {
    await desktop.bringUp();
    const startedAt = desktop.launch(target.command, target.args, target.env);
    const ready = await desktop.trayReady();
    await sleep(SETTLE_AFTER_START_MS);
    const pid = desktop.program?.process.pid ?? 0;
    return { startupMs: ready.at - startedAt, memory: treeMemory(pid) };
  } finally {
    await desktop.stop();
  }
}

export interface SessionSample {
  idle: IdleCost;
  /** Kelo only: with a timed run counting down and the app watcher polling. */
  countdown?: IdleCost;
  roundTrip?: RoundTrip;
  scan?: ScanFigures;
  longMemory: TreeMemory;
  longMinutes: number;
}

export interface SessionOptions {
  windowSeconds: number;
  longMinutes: number;
}

/** CPU and wake-ups of the process tree over a window of `seconds`. */
export async function measureWindow(pid: number, seconds: number): Promise<IdleCost> {
  const before = treeCounters(pid);
  const begin = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const after = treeCounters(pid);
  return idleCost(before, after, Number(process.hrtime.bigint() - begin) / 1e9);
}

/** The bus name of the tray item the desktop's watcher lists first. */
export async function trayService(desktop: BenchDesktop): Promise<string> {
  const reply = await dbusCall(
    desktop.sessionBus,
    'org.kde.StatusNotifierWatcher',
    '/app/kelo/FakeDesktop',
    'app.kelo.FakeDesktop.Items',
  );
  return (replyStrings(reply)[0] ?? '').split('/')[0] ?? '';
}

/** How many inhibitions the fake desktop services hold. */
export async function heldCount(desktop: BenchDesktop): Promise<number> {
  const reply = await dbusCall(
    desktop.sessionBus,
    'org.kde.StatusNotifierWatcher',
    '/app/kelo/FakeDesktop',
    'app.kelo.FakeDesktop.Held',
  );
  return replyStrings(reply).length;
}

/**
 * One long run: idle cost, then (Kelo) the bridge figures and the cost with a one-hour run
 * counting down while the app watcher polls a running application, then memory at the end.
 */
export async function sessionSample(
  target: Target,
  tools: BenchTools,
  options: SessionOptions,
): Promise<SessionSample> {
  const desktop = new BenchDesktop(tools);
  try {
    await desktop.bringUp();
    let watchedBundle = '';
    if (target.isKelo) {
      seedBundles(desktop.home, 1000);
      const watched = startWatchedApp(desktop.home);
      desktop.keep(watched.child);
      watchedBundle = watched.bundle;
    }
    desktop.launch(target.command, target.args, target.env);
    const ready = await desktop.trayReady();
    const pid = desktop.program?.process.pid ?? 0;
    const page = target.isKelo ? await keloPage(desktop.debugPort) : undefined;
    await sleep(Math.max(0, ready.at + 10000 - Date.now()));

    const idle = await measureWindow(pid, options.windowSeconds);
    const sample: SessionSample = {
      idle,
      longMemory: { totalMb: 0, uniqueMb: 0, processes: 0 },
      longMinutes: options.longMinutes,
    };

    if (page) {
      await borrowHostObject(page);
      sample.roundTrip = await bridgeRoundTrip(page);
      sample.scan = await installedAppsScan(page);

      // A one-hour run from the tray menu, as the user starts it.
      const menu = new PanelMenu(desktop.sessionBus, await trayService(desktop));
      const keepAwakeFor = (await menu.rows()).find((row) => row.label === 'Keep awake for...');
      if (!keepAwakeFor) throw new Error('no "Keep awake for..." row in the tray menu');
      await menu.click('1 hour', keepAwakeFor.id);
      await waitFor('the awake state', async () =>
        (await heldCount(desktop)) > 0 ? true : undefined,
      );
      // The watcher polls a running app; with a run active it leaves that run alone.
      await page.evaluate(
        `document.querySelector('app-root').services.appWatcher.watch(${JSON.stringify([watchedBundle])})`,
      );
      await sleep(5000);
      const still = await page.evaluate<{
        running: boolean;
        watching: boolean;
        remaining: unknown;
      }>(`(() => {
        const s = document.querySelector('app-root').services;
        return { running: s.caffeinate.running.value, watching: s.appWatcher.isWatching.value,
                 remaining: s.caffeinate.status.value.duration };
      })()`);
      if (!still.running || !still.watching || still.remaining !== 3600)
        throw new Error(`the timed run did not stay up with the watcher: ${JSON.stringify(still)}`);
      page.close();
      sample.countdown = await measureWindow(pid, options.windowSeconds);
    }

    await sleep(Math.max(0, ready.at + options.longMinutes * 60000 - Date.now()));
    sample.longMemory = treeMemory(pid);
    sample.longMinutes = (Date.now() - ready.at) / 60000;
    return sample;
  } finally {
    await desktop.stop();
  }
}
