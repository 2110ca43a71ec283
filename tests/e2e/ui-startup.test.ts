import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import { afterEach, describe, expect, it } from 'vitest';

import { KeloDesktop } from './harness/desktop';
import { waitFor } from './harness/processes';

describe('the UI in the real popover', () => {
  let desktop: KeloDesktop | undefined;
  afterEach(async () => {
    await desktop?.stop();
    desktop = undefined;
  });

  it('writes its settings, takes the system colours and follows the system language', async () => {
    process.env['KELO_TEST_LANG'] = 'de_DE.UTF-8';
    try {
      desktop = await KeloDesktop.start();
    } finally {
      delete process.env['KELO_TEST_LANG'];
    }
    const page = await desktop.page();
    const storeFile = join(desktop.home, '.local/share/app.kelo.Kelo/store.json');
    await waitFor('store.json', () => (existsSync(storeFile) ? true : undefined));
    const stored = JSON.parse(readFileSync(storeFile, 'utf8')) as Record<string, unknown>;
    expect(stored).toEqual({ launchAtLogin: false, keepDisplayOn: true, appsToWatch: [] });
    expect(readFileSync(storeFile, 'utf8')).toMatch(/^\{\n {2}"/);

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
