import { describe, expect, it } from 'vitest';

import { keloForEachTest } from './harness/kelo-for-each-test';
import { DISPLAY_INHIBITOR, SYSTEM_INHIBITOR, heldBecomes, menuReady } from './harness/journey';
import { waitFor } from './harness/processes';
import { TrayItem } from './harness/tray-item';

describe('kelo in a real LXQt panel', () => {
  const kelo = keloForEachTest();

  it('registers with the panel’s own watcher, with a menu the panel can read the moment the icon appears', async () => {
    const d = await kelo.start({ panel: 'lxqt' });
    const item = await TrayItem.registered(d);
    // What the panel does once, when an item appears: read its menu's path, then the layout.
    const path = await item.menuPath();
    const menu = await item.menu();
    await menu.rows(); // answers at once, before the page has filled the menu
    expect(path).toBe('/MenuBar');

    // The rows the page adds later arrive in that same exported menu.
    await menuReady(menu);
    expect(await item.menuPath()).toBe(path);
    expect(await item.tooltip()).toBe('Kelo is not running');

    await menu.clickIn('Keep awake for...', '10 minutes');
    await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);
    // The run, its time left and its end, as the panel shows them on hovering the icon.
    const tooltip = await waitFor('the running tooltip', async () => {
      const text = await item.tooltip();
      return text.startsWith('Kelo is running\n') ? text : undefined;
    });
    expect(tooltip).toMatch(
      /^Kelo is running\nTime left: (10m 0s|9m \d+s)\nEnds at \d+:\d\d\u202F[AP]M$/,
    );
    // The panel found a menu: it never tried the path Qt gives an item without one.
    expect(d.panel?.output.join('\n')).not.toContain('NO_DBUSMENU');
  });
});
