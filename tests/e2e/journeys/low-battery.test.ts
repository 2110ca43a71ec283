import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { describe, expect, it } from 'vitest';

import type { KeloDesktop } from '../harness/desktop';
import { makeFixtureApp, type FixtureApp } from '../harness/fixture-app';
import { keloForEachTest } from '../harness/kelo-for-each-test';
import { DISPLAY_INHIBITOR, SYSTEM_INHIBITOR, heldBecomes, menuShows } from '../harness/journey';
import type { PanelMenu } from '../harness/panel-menu';
import { holdsFor, waitFor } from '../harness/processes';

const LOW = 'Kelo stopped: the battery is low|The battery is at 20%. The computer may sleep again.';
const BATTERY_ROW = 'Stop below 20% battery';
const NOTIFY_ROW = 'Notify when a run ends';
// The watcher asks every 2500 ms; twice that for a busy machine.
const WATCH_BOUND_MS = 5000;

async function shown(d: KeloDesktop): Promise<string[]> {
  return (await d.notices()).map((notice) => notice.slice(notice.indexOf('|') + 1));
}

async function preferenceRows(menu: PanelMenu): Promise<string[]> {
  return (await menu.submenu('Preferences')).map((row) => row.label);
}

function watching(home: string): FixtureApp {
  const app = makeFixtureApp(home, 'Fixture', [0x20, 0xe0, 0x40]);
  const dir = join(home, '.local/share/app.kelo.Kelo');
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, 'store.json'), JSON.stringify({ appsToWatch: [app.path] }));
  return app;
}

describe('stopping on a low battery', () => {
  const kelo = keloForEachTest();

  it('stops a run at 20% on battery, says why, and lets a person start again', async () => {
    const { desktop: d, menu } = await kelo.ready({ fake: ['--upower', '--notifications'] });
    const rows = await waitFor('the battery row', async () => {
      const found = await preferenceRows(menu);
      return found.includes(BATTERY_ROW) ? found : undefined;
    });
    expect(rows.slice(-3)).toEqual([NOTIFY_ROW, BATTERY_ROW, 'Keyboard Shortcut...']);

    expect(await d.command(['start', '2h'])).toMatchObject({ code: 0 });
    await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);
    // On battery but above the mark: nothing happens.
    await d.setBattery(true, true, 21);
    await holdsFor('the run kept', async () => (await d.held()).length === 2, 1500);

    await d.setBattery(true, true, 20);
    await heldBecomes(d, []);
    await menuShows(menu, 'the idle menu', (l) => l[0] === '(Kelo is not running)');
    await waitFor('the notice', async () => ((await shown(d)).includes(LOW) ? true : undefined));
    expect(await shown(d)).toEqual([LOW]);

    // A person who insists gets the run; the guard acts again only once the charge has returned.
    expect(await d.command(['start', '1h'])).toMatchObject({ code: 0 });
    await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);
    await d.setBattery(true, true, 19);
    await holdsFor('the insisted run kept', async () => (await d.held()).length === 2, 1500);
    await d.setBattery(true, false, 19);
    await d.setBattery(true, true, 18);
    await heldBecomes(d, []);
    await waitFor('a second notice', async () =>
      (await shown(d)).length === 2 ? true : undefined,
    );
  });

  it('stops a watched run and holds the watcher back until the charger is connected', async () => {
    let app: FixtureApp | undefined;
    const { desktop: d, menu } = await kelo.ready({
      fake: ['--upower', '--notifications'],
      prepareHome: (home) => {
        app = watching(home);
      },
    });
    await menuShows(menu, 'the monitoring menu', (l) => l[1] === '(Monitoring 1 App)');
    const running = (app as FixtureApp).launch();
    try {
      await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR], WATCH_BOUND_MS);

      await d.setBattery(true, true, 15);
      await heldBecomes(d, []);
      await waitFor('the notice', async () =>
        (await shown(d)).some((n) =>
          n.startsWith('Kelo stopped: the battery is low|The battery is at 15%'),
        )
          ? true
          : undefined,
      );
      // The application still runs, but the watcher starts nothing while the battery is low.
      await holdsFor('nothing held', async () => (await d.held()).length === 0, 2 * WATCH_BOUND_MS);

      await d.setBattery(true, false, 15);
      await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR], 2 * WATCH_BOUND_MS);
      await menuShows(menu, 'the running menu', (l) => l[0] === '(Kelo is running)');
    } finally {
      await running.stop();
    }
  });

  it('has no battery row without UPower, and shows it once UPower comes with a battery', async () => {
    const { desktop: d, menu } = await kelo.ready();
    const rows = await preferenceRows(menu);
    expect(rows).toContain(NOTIFY_ROW);
    expect(rows).not.toContain(BATTERY_ROW);
    await d.upowerUp(true);
    await waitFor('the battery row', async () =>
      (await preferenceRows(menu)).at(-2) === BATTERY_ROW ? true : undefined,
    );
    await d.setBattery(false, false, 0);
    await waitFor('the battery row gone', async () =>
      (await preferenceRows(menu)).includes(BATTERY_ROW) ? undefined : true,
    );
  });
});
