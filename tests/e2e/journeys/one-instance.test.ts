import { readFileSync, statSync } from 'node:fs';

import { describe, expect, it } from 'vitest';

import { keloForEachTest } from '../harness/kelo-for-each-test';
import {
  DISPLAY_INHIBITOR,
  SYSTEM_INHIBITOR,
  heldBecomes,
  menuReady,
  storeFile,
  storedSettings,
} from '../harness/journey';
import { panelMenu } from '../harness/panel-menu';
import { waitFor } from '../harness/processes';

describe('a second start while Kelo runs', () => {
  const kelo = keloForEachTest();

  it('hands over to the running Kelo, which shows its About page; nothing of the first is touched', async () => {
    const { desktop: d, menu } = await kelo.ready();
    await menu.clickIn('Keep awake for...', '1 hour');
    await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);
    await storedSettings(d.home);
    const store = {
      text: readFileSync(storeFile(d.home), 'utf8'),
      modified: statSync(storeFile(d.home)).mtimeMs,
    };
    const items = await d.trayItems();
    const taken = await d.taken();

    const second = d.startAnother();
    const { code } = await second.exited;
    expect(code).toBe(0);
    expect(second.output).toEqual([
      expect.stringMatching(/^kelo: already running \(process \d+\); showing it$/),
    ]);

    const page = await d.page();
    await waitFor('the About page in the visible popover', async () =>
      (await page.evaluate<boolean>(
        `document.visibilityState === 'visible' && !!document.querySelector('app-root')?.shadowRoot?.querySelector('app-about')`,
      ))
        ? true
        : undefined,
    );
    expect(d.kelo.running).toBe(true);
    expect(await d.trayItems()).toEqual(items);
    expect(await d.taken()).toEqual(taken);
    await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);
    expect(readFileSync(storeFile(d.home), 'utf8')).toBe(store.text);
    expect(statSync(storeFile(d.home)).mtimeMs).toBe(store.modified);
    page.close();
  });

  it('starts normally after the first was killed and left its lock behind', async () => {
    const { desktop } = await kelo.ready();
    await desktop.kelo.stop();
    await desktop.restartKelo();
    await menuReady(await panelMenu(desktop));
    expect(desktop.kelo.running).toBe(true);
  });
});
