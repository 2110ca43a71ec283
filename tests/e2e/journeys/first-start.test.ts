import { readFileSync } from 'node:fs';

import { describe, expect, it } from 'vitest';

import { IDLE_MENU, storeFile, storedSettings } from '../harness/journey';
import { keloForEachTest } from '../harness/kelo-for-each-test';
import { DURATIONS_DE } from '../../support/menu-texts';

describe('the first start', () => {
  const kelo = keloForEachTest();

  it('shows the menu in German and creates store.json with the nine settings', async () => {
    const { desktop, menu, labels } = await kelo.ready({ lang: 'de_DE.UTF-8' });

    expect(labels).toEqual([
      '(Kelo läuft nicht)',
      '---',
      'Kelo starten',
      'Wach halten für...',
      'Während Apps laufen...',
      'Automatisch',
      '---',
      'Einstellungen',
      '---',
      'Was diesen Computer wach hält',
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
      { label: 'Benachrichtigen, wenn ein Lauf endet', checked: true },
      { label: 'Tastenkürzel...', checked: false },
    ]);

    expect(await storedSettings(desktop.home)).toEqual({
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
    // Pretty-printed with two blanks per level.
    expect(readFileSync(storeFile(desktop.home), 'utf8')).toMatch(/^\{\n {2}"\w+": /);
  });

  it('shows the menu in English where the locale names no language (C.UTF-8)', async () => {
    const { labels } = await kelo.ready({ lang: 'C.UTF-8' });
    expect(labels).toEqual(IDLE_MENU);
  });
});
