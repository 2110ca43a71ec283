import { afterEach, describe, expect, it } from 'vitest';

import { KeloDesktop } from './harness/desktop';
import { panelMenu } from './harness/panel-menu';
import { sleep, waitFor } from './harness/processes';

describe('kelo on desktops that are not ready for it', () => {
  let desktop: KeloDesktop | undefined;
  afterEach(async () => {
    await desktop?.stop();
    desktop = undefined;
  });

  it('puts its icon on a tray host that starts after it', async () => {
    desktop = await KeloDesktop.start(['--watcher-after=4000']);
    const d = desktop;
    await d.kelo.lineMatching(/the desktop has no tray yet/);
    const items = await waitFor('a tray item', async () => {
      const found = await d.trayItems().catch((): string[] => []);
      return found.length ? found : undefined;
    });
    expect(items).toHaveLength(1);
    // The menu the UI attached while there was no tray is there too.
    const menu = await panelMenu(d);
    await waitFor('the menu', async () =>
      (await menu.labels().catch((): string[] => [])).includes('Start Kelo') ? true : undefined,
    );
  });

  it('keeps running without any tray host, and says why', async () => {
    desktop = await KeloDesktop.start(['--no-watcher']);
    await desktop.kelo.lineMatching(/the desktop has no tray yet/);
    const page = await desktop.page();
    await sleep(1500);
    expect(desktop.kelo.running).toBe(true);
    expect(await page.evaluate<boolean>('!!document.querySelector("app-root")')).toBe(true);
    page.close();
  });

  it('loses its inhibitors with the process when it is killed', async () => {
    desktop = await KeloDesktop.start();
    const d = desktop;
    const menu = await panelMenu(d);
    await waitFor('the menu', async () =>
      (await menu.labels().catch((): string[] => [])).includes('Start Kelo') ? true : undefined,
    );
    await menu.click('Start Kelo');
    await waitFor('both inhibitors', async () =>
      (await d.held()).length === 2 ? true : undefined,
    );
    d.kelo.process.kill('SIGKILL');
    await d.kelo.exited;
    // The logind lock closes with the process's descriptors; the screen saver forgets a caller
    // whose bus name is gone.
    await waitFor('the release', async () => ((await d.held()).length === 0 ? true : undefined));
  });
});
