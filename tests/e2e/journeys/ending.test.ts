import { afterEach, describe, expect, it } from 'vitest';

import { KeloDesktop } from '../harness/desktop';
import { DISPLAY_INHIBITOR, SYSTEM_INHIBITOR, heldBecomes, menuReady, menuShows } from '../harness/journey';
import { panelMenu, type PanelMenu } from '../harness/panel-menu';
import { sleep } from '../harness/processes';

/** How the process ended, or 'still running' when it has not within five seconds. */
async function ending(desktop: KeloDesktop) {
  return Promise.race([desktop.kelo.exited, sleep(5000).then(() => 'still running' as const)]);
}

describe('ending Kelo during a run', () => {
  let desktop: KeloDesktop | undefined;
  afterEach(async () => {
    await desktop?.stop();
    desktop = undefined;
  });

  const endings: { how: string; end: (desktop: KeloDesktop, menu: PanelMenu) => Promise<void> }[] = [
    {
      how: 'SIGINT',
      end: async (d) => {
        d.kelo.process.kill('SIGINT');
      },
    },
    { how: 'Quit in the menu', end: (_d, menu) => menu.click('Quit') },
  ];

  it.each(endings)('$how releases the inhibitors and exits with code 0', async ({ end }) => {
    desktop = await KeloDesktop.start();
    const d = desktop;
    const menu = await panelMenu(d);
    await menuReady(menu);

    await menu.clickIn('Keep awake for...', '1 hour');
    await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);
    await menuShows(menu, 'the running menu', (labels) => labels[0] === '(Kelo is running)');

    await end(d, menu);
    expect(await ending(d)).toEqual({ code: 0, signal: null });
    expect(await d.held()).toEqual([]);
  });
});
