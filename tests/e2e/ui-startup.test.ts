import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import { describe, expect, it } from 'vitest';

import { keloForEachTest } from './harness/kelo-for-each-test';
import { waitFor } from './harness/processes';

describe('the UI in the real popover', () => {
  const kelo = keloForEachTest();

  it('writes its settings, takes the system colours and follows the system language', async () => {
    const desktop = await kelo.start({ lang: 'de_DE.UTF-8' });
    const storeFile = join(desktop.home, '.local/share/app.kelo.Kelo/store.json');
    await waitFor('store.json', () => (existsSync(storeFile) ? true : undefined));
    const stored = JSON.parse(readFileSync(storeFile, 'utf8')) as Record<string, unknown>;
    expect(stored).toEqual({
      launchAtLogin: false,
      keepDisplayOn: true,
      appsToWatch: [],
      notifyWhenRunEnds: true,
      stopOnLowBattery: true,
      whileMediaPlays: false,
      whileFullScreen: false,
      onlyOnMainsPower: false,
      toggleShortcut: '',
    });
    expect(readFileSync(storeFile, 'utf8')).toMatch(/^\{\n {2}"/);

    // The page takes the colours and the language from the controller's state.
    const page = await desktop.popover('/about');
    const background = await waitFor('the theme colours', async () => {
      const value = await page.evaluate<string>(
        'document.documentElement.style.getPropertyValue("--background")',
      );
      return value ? value : undefined;
    });
    expect(background).toMatch(/^hsla\(/);
    expect(await page.evaluate<string>('document.documentElement.lang')).toBe('de');
    page.close();
  });
});
