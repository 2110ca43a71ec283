import { describe, expect, it } from 'vitest';

import type { CdpPage } from '../harness/cdp';
import {
  APP_LIST_PAGE,
  monitorTheTickedApp,
  shownRows,
  type ShownRow,
} from '../harness/app-list-page';
import { keloForEachTest } from '../harness/kelo-for-each-test';
import { makeFixtureApp, type FixtureApp } from '../harness/fixture-app';
import { DISPLAY_INHIBITOR, SYSTEM_INHIBITOR, heldBecomes, menuShows } from '../harness/journey';
import { clickElement } from '../harness/page-input';
import { holdsFor, waitFor } from '../harness/processes';

/**
 * The watcher asks every 2500 ms, so a change shows within that plus the time to take or release
 * the inhibitors. The bound doubles the interval so that a busy CI machine does not fail it.
 */
const WATCH_BOUND_MS = 5000;

/** Waits until `app` is listed with its icon and returns its row. */
async function listedWithIcon(page: CdpPage, app: FixtureApp): Promise<ShownRow> {
  return waitFor(`${app.name} with its icon`, async () =>
    (await shownRows(page)).find((row) => row.name === app.name && row.icon !== null),
  );
}

describe('keeping the computer awake while an application runs', () => {
  const kelo = keloForEachTest();

  it('lists an application with its icon, and holds the inhibitors exactly while it runs', async () => {
    let fixture: FixtureApp | undefined;
    const { desktop: d, menu } = await kelo.ready({
      prepareHome: (home) => {
        fixture = makeFixtureApp(home, 'Fixture', [0xe0, 0x40, 0x20]);
      },
    });
    const app = fixture as FixtureApp;

    await menu.click('While using apps...');
    const page = await d.page();
    const row = await listedWithIcon(page, app);
    // The page shows exactly the picture stored in the bundle's ICNS file.
    expect(row).toEqual({
      index: row.index,
      name: 'Fixture',
      icon: `data:image/png;base64,${app.iconPngBase64}`,
      running: false,
      ticked: false,
    });

    await clickElement(page, [...APP_LIST_PAGE, `.row[data-index="${row.index}"] .name`]);
    await waitFor('the tick', async () =>
      (await listedWithIcon(page, app)).ticked ? true : undefined,
    );
    await monitorTheTickedApp(d, page, menu, app.path);
    // No duration can be chosen while apps are watched, and the submenu says why.
    const durations = (await menu.submenu('Keep awake for...')).filter((r) => r.label !== '---');
    expect(durations[0]).toMatchObject({
      label: 'Stop monitoring apps to choose a duration',
      enabled: false,
    });
    expect(durations.filter((r) => r.enabled)).toEqual([]);
    // Nothing is held while the application is not running. Nothing announces an inhibitor that
    // is never taken: the desktop is watched through more than one of the 2500 ms checks.
    await holdsFor('nothing held', async () => (await d.held()).length === 0, 3000);
    expect(await d.held()).toEqual([]);

    const running = app.launch();
    try {
      await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR], WATCH_BOUND_MS);
      await menuShows(menu, 'the running menu', (labels) => labels[0] === '(Kelo is running)');
    } finally {
      await running.stop();
    }
    await heldBecomes(d, [], WATCH_BOUND_MS);
    // The list stays: the next start of the application keeps the computer awake again.
    await menuShows(
      menu,
      'the menu still monitoring',
      (labels) => labels.slice(0, 2).join('|') === '(Kelo is not running)|(Monitoring 1 App)',
    );
    page.close();
  });
});
