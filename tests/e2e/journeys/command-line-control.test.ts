import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { describe, expect, it } from 'vitest';

import { dbusCall, dbusError, printedDict } from '../harness/dbus';
import { type KeloDesktop } from '../harness/desktop';
import { makeFixtureApp } from '../harness/fixture-app';
import { keloForEachTest } from '../harness/kelo-for-each-test';
import {
  IDLE_MENU,
  SYSTEM_INHIBITOR,
  DISPLAY_INHIBITOR,
  heldBecomes,
  menuShows,
  timeLeft,
} from '../harness/journey';
import { start, waitFor, type Child } from '../harness/processes';

const SERVICE = 'app.kelo.Kelo';
const PATH = '/app/kelo/Kelo';
const CONTROL = 'app.kelo.Kelo1';
// A start from outside shows at once (the countdown's first value comes with the run, pinned by the
// controller's unit tests); the bound here only keeps a loaded machine from failing the journey.
const SHOWN_WITHIN_MS = 5000;

async function getStatus(d: KeloDesktop) {
  return printedDict(await dbusCall(d.sessionBus, SERVICE, PATH, `${CONTROL}.GetStatus`));
}

/** Every `StateChanged` signal on the desktop's session bus, as dbus-monitor prints it. */
function watchStateChanged(d: KeloDesktop): Child {
  return start('dbus-monitor', 'dbus-monitor', [
    '--address',
    d.sessionBus,
    `type='signal',interface='${CONTROL}',member='StateChanged'`,
  ]);
}

/** The dictionaries of the `StateChanged` signals seen so far, in order. */
function stateChanges(monitor: Child) {
  return monitor.output
    .join('\n')
    .split(/^signal /m)
    .filter((block) => block.includes('member=StateChanged'))
    .map(printedDict);
}

describe('controlling Kelo from the command line', () => {
  const kelo = keloForEachTest();

  it('start shows in the menu at once, status reports it, stop ends it; the bus tells each change', async () => {
    const { desktop: d, menu } = await kelo.ready();
    const monitor = watchStateChanged(d);
    try {
      // dbus-monitor prints its own NameAcquired signal once it listens.
      await monitor.lineMatching(/NameAcquired/);

      const started = await d.command(['start', '45m']);
      expect(started).toMatchObject({ code: 0, stderr: '' });
      // One line: what is held, for how long and until when.
      expect(started.stdout).toMatch(
        /^Keeping the computer and the display awake for 4[45]m( \d+s)?, until \d\d:\d\d\.\n$/,
      );
      const labels = await menuShows(
        menu,
        'the run and its time left',
        (l) => l[0] === '(Kelo is running)' && timeLeft(l) !== undefined,
        SHOWN_WITHIN_MS,
      );
      expect(timeLeft(labels)).toBeGreaterThan(45 * 60 - 10);
      expect(timeLeft(labels)).toBeLessThanOrEqual(45 * 60);
      await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);

      const json = await d.command(['status', '--json']);
      expect(json.code).toBe(0);
      const status = JSON.parse(json.stdout) as Record<string, unknown>;
      expect(status).toMatchObject({
        kelo_running: true,
        running: true,
        duration: 2700,
        display: true,
        watched_apps: 0,
      });
      const now = Date.now() / 1000;
      expect(status['started_at']).toBeGreaterThan(now - 30);
      expect(status['started_at']).toBeLessThanOrEqual(now + 1);
      expect(status['seconds_left']).toBeGreaterThan(2700 - 30);

      // The same table over D-Bus, with the time left computed at read time.
      const table = await getStatus(d);
      expect(Object.keys(table).sort()).toEqual([
        'automatic',
        'commands',
        'display',
        'duration',
        'held_display',
        'held_system',
        'running',
        'seconds_left',
        'started_at',
        'watched_apps',
      ]);
      expect(table).toMatchObject({
        running: true,
        duration: 2700,
        display: true,
        watched_apps: 0,
      });
      expect(table['started_at']).toBe(status['started_at']);

      const text = await d.command(['status']);
      expect(text.stdout).toMatch(
        /^Awake: yes, 4\dm( \d+s)? left \(until .*\)\nHeld through: logind.*\nDisplay: kept on \(.*screen saver.*\)\n$/,
      );

      expect(await d.command(['stop'])).toMatchObject({
        code: 0,
        stdout: 'Stopped: the computer may sleep again.\n',
        stderr: '',
      });
      await menuShows(
        menu,
        'the idle menu',
        (l) => JSON.stringify(l) === JSON.stringify(IDLE_MENU),
      );
      await heldBecomes(d, []);
      expect(await getStatus(d)).toMatchObject({
        running: false,
        started_at: 0,
        duration: 0,
        seconds_left: -1,
        display: true,
        watched_apps: 0,
      });
      // Stopping what is not running is what was asked for, and says so.
      expect(await d.command(['stop'])).toMatchObject({
        code: 0,
        stdout: 'Kelo was not keeping the computer awake.\n',
        stderr: '',
      });

      const changes = await waitFor('the signals of the start and the stop', () => {
        const seen = stateChanges(monitor);
        return seen.some((s) => s['running'] === false) ? seen : undefined;
      });
      expect(changes[0]).toMatchObject({ running: true, duration: 2700 });
      expect(changes.at(-1)).toMatchObject({ running: false, started_at: 0, seconds_left: -1 });
      // A change of state, not a tick: a few signals, not one a second.
      expect(changes.length).toBeLessThanOrEqual(4);
    } finally {
      await monitor.stop();
    }
  });

  it('speaks the desktop’s language: the line on success, the usage error and its help', async () => {
    const { desktop: d, menu } = await kelo.ready({ lang: 'de_DE.UTF-8' });
    const started = await d.command(['start', '2h', '--no-display']);
    expect(started).toMatchObject({ code: 0, stderr: '' });
    expect(started.stdout).toMatch(/^Der Computer wird (2h|1h 59m \d+s) lang wach gehalten, bis /);
    await menuShows(menu, 'the run', (l) => l[0] === '(Kelo läuft)');
    expect(await d.command(['start', 'bald'])).toMatchObject({
      code: 2,
      stdout: '',
      stderr:
        'kelo: start: ungültige Dauer „bald“: bei „bald“ wurde eine Zahl erwartet\n' +
        'Mehr dazu mit „kelo help start“.\n',
    });
    expect(await d.command(['stop', '--quiet'])).toMatchObject({ code: 0, stdout: '', stderr: '' });
    await heldBecomes(d, []);
  });

  it('start --no-display keeps only the system awake, and the setting stays as it was', async () => {
    const { desktop: d, menu } = await kelo.ready();
    const started = await d.command(['start', '--no-display']);
    expect(started).toMatchObject({
      code: 0,
      stdout: 'Keeping the computer awake, with no time limit.\n',
      stderr: '',
    });
    await heldBecomes(d, [SYSTEM_INHIBITOR]);
    const labels = await menuShows(menu, 'the run', (l) => l[0] === '(Kelo is running)');
    expect(timeLeft(labels)).toBeUndefined();
    expect(await getStatus(d)).toMatchObject({
      running: true,
      duration: 0,
      seconds_left: -1,
      display: false,
    });
    const prefs = await menu.submenu('Preferences');
    expect(prefs.find((row) => row.label === 'Prevent display sleep')?.checked).toBe(true);
  });

  it('refuses a start while applications are watched, with exit 1 and a clear message', async () => {
    const { desktop: d, menu } = await kelo.ready({
      prepareHome: (home) => {
        const app = makeFixtureApp(home, 'Fixture', [0x20, 0x40, 0xe0]);
        writeStore(home, { appsToWatch: [app.path] });
      },
    });
    await menuShows(menu, 'the monitoring menu', (l) => l[1] === '(Monitoring 1 App)');
    const refused = await d.command(['start', '45m']);
    expect(refused.code).toBe(1);
    expect(refused.stdout).toBe('');
    expect(refused.stderr).toMatch(/watching applications/);
    expect(refused.stderr.trim().split('\n'), refused.stderr).toHaveLength(1);
    expect(await getStatus(d)).toMatchObject({ running: false, watched_apps: 1 });
    expect(await d.held()).toEqual([]);
    expect((await d.command(['status'])).stdout).toBe('Awake: no\nWatching: 1 application\n');
  });

  it('answers wrong input with a usage error; with no Kelo, status says so and start launches one', async () => {
    const d = await kelo.start();
    // Before Kelo owns its name, and with a word that is no duration.
    const usage = await d.command(['start', 'soon']);
    expect(usage.code).toBe(2);
    expect(usage.stderr).toMatch(/soon/);
    await d.command(['stop']);
    await d.kelo.stop();
    expect(await d.command(['status'])).toMatchObject({
      code: 0,
      stdout: 'Kelo is not running.\n',
    });
    expect(JSON.parse((await d.command(['status', '--json'])).stdout)).toMatchObject({
      kelo_running: false,
      running: false,
    });

    const launching = await d.command(['start', '10m'], 60000);
    const launched = d.otherKelos();
    try {
      expect(launching).toMatchObject({ code: 0, stderr: '' });
      expect(launched).toHaveLength(1);
      expect(await getStatus(d)).toMatchObject({ running: true, duration: 600 });
      await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);
    } finally {
      for (const pid of launched) process.kill(pid, 'SIGTERM');
    }
    await heldBecomes(d, []);
  });

  it('introspects both interfaces and rejects arguments of the wrong type', async () => {
    const { desktop: d } = await kelo.ready();
    const xml = await dbusCall(
      d.sessionBus,
      SERVICE,
      PATH,
      'org.freedesktop.DBus.Introspectable.Introspect',
    );
    expect(xml).toContain('<interface name="org.freedesktop.Application">');
    expect(xml).toContain(`<interface name="${CONTROL}">`);
    for (const member of ['Start', 'Stop', 'GetStatus', 'StateChanged'])
      expect(xml).toContain(`name="${member}"`);
    const wrong = await dbusError(d.sessionBus, SERVICE, PATH, `${CONTROL}.Start`, ['string:45m']);
    expect(wrong).toMatch(/org\.freedesktop\.DBus\.Error\.(InvalidArgs|UnknownMethod)/);
    expect(await getStatus(d)).toMatchObject({ running: false });
  });
});

function writeStore(home: string, settings: Record<string, unknown>): void {
  const dir = join(home, '.local/share/app.kelo.Kelo');
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, 'store.json'), JSON.stringify(settings));
}
