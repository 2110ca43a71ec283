import { describe, expect, it } from 'vitest';

import { keloForEachTest } from './harness/kelo-for-each-test';
import { panelMenu } from './harness/panel-menu';
import { holdsFor, waitFor } from './harness/processes';

describe('kelo on desktops that are not ready for it', () => {
  const kelo = keloForEachTest();

  it('puts its icon on a tray host that starts after it', async () => {
    const d = await kelo.start({ fake: ['--watcher-after=4000'] });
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
    const desktop = await kelo.start({ fake: ['--no-watcher'] });
    await desktop.kelo.lineMatching(/the desktop has no tray yet/);
    const controller = desktop.controller();
    await controller.started();
    // Nothing announces that Kelo did not give up: it is watched for a while instead.
    await holdsFor('kelo running without a tray', () => desktop.kelo.running, 1500);
    expect(desktop.kelo.running).toBe(true);
    expect(await controller.evaluate<boolean>('keloServices.caffeinate.running.value')).toBe(false);
  });

  it('loses its inhibitors with the process when it is killed', async () => {
    const { desktop: d, menu, labels } = await kelo.ready();
    expect(labels).toContain('Start Kelo');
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
