import { readFileSync } from 'node:fs';

import { afterEach, describe, expect, it } from 'vitest';

import { KeloDesktop } from '../harness/desktop';
import { IDLE_MENU, menuReady, storeFile, storedSettings } from '../harness/journey';
import { panelMenu } from '../harness/panel-menu';
import { DURATIONS_DE } from '../../support/menu-texts';

describe('the first start', () => {
  let desktop: KeloDesktop | undefined;
  afterEach(async () => {
    await desktop?.stop();
    desktop = undefined;
  });

  it('shows the menu in German and creates store.json with the three settings', async () => {
    desktop = await KeloDesktop.start([], { lang: 'de_DE.UTF-8' });
    const menu = await panelMenu(desktop);

    expect(await menuReady(menu, 'Beenden')).toEqual([
      '(Kelo läuft nicht)',
      '---',
      'Kelo starten',
      'Wach halten für...',
      'Während Apps laufen...',
      '---',
      'Einstellungen',
      '---',
      'Über kelo',
      'Beenden',
    ]);
    expect((await menu.submenu('Wach halten für...')).map((row) => row.label)).toEqual(
      DURATIONS_DE,
    );
    expect(
      (await menu.submenu('Einstellungen')).map(({ label, checked }) => ({ label, checked })),
    ).toEqual([
      { label: 'Beim Anmelden starten', checked: false },
      { label: 'Bildschirm am Einschlafen hindern', checked: true },
    ]);

    expect(await storedSettings(desktop.home)).toEqual({
      launchAtLogin: false,
      keepDisplayOn: true,
      appsToWatch: [],
    });
    // Pretty-printed with two blanks per level.
    expect(readFileSync(storeFile(desktop.home), 'utf8')).toMatch(/^\{\n {2}"\w+": /);
  });

  it('shows the menu in English where the locale names no language (C.UTF-8)', async () => {
    desktop = await KeloDesktop.start([], { lang: 'C.UTF-8' });
    expect(await menuReady(await panelMenu(desktop))).toEqual(IDLE_MENU);
  });
});
