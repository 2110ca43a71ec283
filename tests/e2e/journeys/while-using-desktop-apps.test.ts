import { describe, expect, it } from 'vitest';

import { APP_LIST_PAGE, monitorTheTickedApp, shownRows } from '../harness/app-list-page';
import { keloForEachTest } from '../harness/kelo-for-each-test';
import {
  makeFixtureDesktopApp,
  programFolder,
  systemDataFolder,
  type FixtureDesktopApp,
} from '../harness/fixture-desktop-app';
import { DISPLAY_INHIBITOR, SYSTEM_INHIBITOR, heldBecomes, menuShows } from '../harness/journey';
import { clickElement } from '../harness/page-input';
import { holdsFor, waitFor } from '../harness/processes';

/** The watcher asks every 2500 ms; twice that leaves room for a busy machine. */
const WATCH_BOUND_MS = 5000;

describe('keeping the computer awake while an application of a desktop entry runs', () => {
  const kelo = keloForEachTest();

  it('lists the entry with its themed icon, and holds the inhibitors exactly while its program runs', async () => {
    let fixture: FixtureDesktopApp | undefined;
    const { desktop: d, menu } = await kelo.ready({
      prepareHome: (home) => {
        fixture = makeFixtureDesktopApp(
          home,
          'Fixture Editor',
          'kelo-fixture-app',
          [0x20, 0x90, 0xe0],
        );
      },
      // Only the fixture's data folder: the machine's own entries stay out of the list.
      env: (home) => ({
        XDG_DATA_DIRS: systemDataFolder(home),
        PATH: `${programFolder(home)}:${process.env['PATH'] ?? '/usr/bin:/bin'}`,
      }),
    });
    const app = fixture as FixtureDesktopApp;

    await menu.click('While using apps...');
    const page = await d.page();
    const rows = await waitFor('the entry with its icon', async () => {
      const shown = await shownRows(page);
      return shown.some((row) => row.icon !== null) ? shown : undefined;
    });
    // The 64-pixel picture, not the 16-pixel one of the same theme.
    expect(rows).toEqual([
      {
        index: 0,
        name: 'Fixture Editor',
        icon: `data:image/png;base64,${app.iconPngBase64}`,
        running: false,
        ticked: false,
      },
    ]);

    await clickElement(page, [...APP_LIST_PAGE, '.row[data-index="0"] .name']);
    await waitFor('the tick', async () => ((await shownRows(page))[0]?.ticked ? true : undefined));
    await monitorTheTickedApp(d, page, menu, app.path);
    // Nothing is held while the application is not running. Nothing announces an inhibitor that
    // is never taken: the desktop is watched through more than one of the 2500 ms checks.
    await holdsFor('nothing held', async () => (await d.held()).length === 0, 3000);
    expect(await d.held()).toEqual([]);

    // Twice: the entry is read once and its program is known for every later check.
    for (let round = 0; round < 2; round++) {
      const running = app.launch();
      try {
        await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR], WATCH_BOUND_MS);
        await menuShows(menu, 'the running menu', (labels) => labels[0] === '(Kelo is running)');
      } finally {
        await running.stop();
      }
      await heldBecomes(d, [], WATCH_BOUND_MS);
    }
    await menuShows(
      menu,
      'the menu still monitoring',
      (labels) => labels.slice(0, 2).join('|') === '(Kelo is not running)|(Monitoring 1 App)',
    );
    page.close();
  });
});
