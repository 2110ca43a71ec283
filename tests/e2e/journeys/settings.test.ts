import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';

import { describe, expect, it } from 'vitest';

import { keloBinary } from '../harness/desktop';
import { keloForEachTest } from '../harness/kelo-for-each-test';
import {
  SYSTEM_INHIBITOR,
  heldBecomes,
  menuReady,
  storeFile,
  storedSettings,
} from '../harness/journey';
import { panelMenu, type PanelMenu } from '../harness/panel-menu';
import { waitFor } from '../harness/processes';

const LAUNCH_AT_LOGIN = 'Launch at login';
const PREVENT_DISPLAY_SLEEP = 'Prevent display sleep';
// "Stop below 20% battery" is not there: the fake desktop has no UPower, so no battery.
const NOTIFY_WHEN_RUN_ENDS = 'Notify when a run ends';
const NEW_SETTINGS = {
  notifyWhenRunEnds: true,
  stopOnLowBattery: true,
  whileMediaPlays: false,
  whileFullScreen: false,
  onlyOnMainsPower: false,
  toggleShortcut: '',
};
// Last in the submenu, no check row: it opens the shortcut page.
const SHORTCUT = 'Keyboard Shortcut...';

async function marks(menu: PanelMenu): Promise<Record<string, boolean>> {
  const rows = await menu.submenu('Preferences');
  if (rows.at(-1)?.label !== SHORTCUT)
    throw new Error(`no shortcut row last: ${rows.at(-1)?.label}`);
  return Object.fromEntries(rows.slice(0, -1).map((row) => [row.label, row.checked]));
}

async function marksBecome(menu: PanelMenu, expected: Record<string, boolean>): Promise<void> {
  const want = JSON.stringify(expected);
  await waitFor(`the check marks ${want}`, async () =>
    JSON.stringify(await marks(menu)) === want ? true : undefined,
  );
}

function autostartEntry(home: string): string {
  return join(home, '.config/autostart/app.kelo.Kelo.desktop');
}

describe('the preferences and the settings file', () => {
  const kelo = keloForEachTest();

  it('"Launch at login" adds an autostart entry that starts Kelo, and removes it again', async () => {
    const { desktop: d, menu } = await kelo.ready();
    const entry = autostartEntry(d.home);
    expect(existsSync(entry)).toBe(false);

    await menu.clickIn('Preferences', LAUNCH_AT_LOGIN);
    await waitFor('the autostart entry', () => (existsSync(entry) ? true : undefined));
    const text = readFileSync(entry, 'utf8');
    expect(text).toMatch(/^\[Desktop Entry\]\n/);
    expect(text).toContain('\nType=Application\n');
    expect(text).toContain(`\nExec="${keloBinary}"\n`);
    await marksBecome(menu, {
      [LAUNCH_AT_LOGIN]: true,
      [PREVENT_DISPLAY_SLEEP]: true,
      [NOTIFY_WHEN_RUN_ENDS]: true,
    });
    await storedSettings(d.home, (settings) => settings['launchAtLogin'] === true);

    await menu.clickIn('Preferences', LAUNCH_AT_LOGIN);
    await waitFor('the autostart entry to go', () => (existsSync(entry) ? undefined : true));
    await marksBecome(menu, {
      [LAUNCH_AT_LOGIN]: false,
      [PREVENT_DISPLAY_SLEEP]: true,
      [NOTIFY_WHEN_RUN_ENDS]: true,
    });
    await storedSettings(d.home, (settings) => settings['launchAtLogin'] === false);
  });

  it('keeps the settings across a restart', async () => {
    const ready = await kelo.ready();
    const d = ready.desktop;
    let menu = ready.menu;
    await menu.clickIn('Preferences', PREVENT_DISPLAY_SLEEP);
    await menu.clickIn('Preferences', LAUNCH_AT_LOGIN);
    await menu.clickIn('Preferences', NOTIFY_WHEN_RUN_ENDS);
    const saved = await storedSettings(
      d.home,
      (s) =>
        s['keepDisplayOn'] === false &&
        s['launchAtLogin'] === true &&
        s['notifyWhenRunEnds'] === false,
    );
    expect(saved).toEqual({
      launchAtLogin: true,
      keepDisplayOn: false,
      appsToWatch: [],
      notifyWhenRunEnds: false,
      stopOnLowBattery: true,
      whileMediaPlays: false,
      whileFullScreen: false,
      onlyOnMainsPower: false,
      toggleShortcut: '',
    });

    await menu.click('Quit');
    expect(await d.kelo.exited).toEqual({ code: 0, signal: null });
    await d.restartKelo();
    menu = await panelMenu(d);
    await menuReady(menu);
    await marksBecome(menu, {
      [LAUNCH_AT_LOGIN]: true,
      [PREVENT_DISPLAY_SLEEP]: false,
      [NOTIFY_WHEN_RUN_ENDS]: false,
    });
    expect(existsSync(autostartEntry(d.home))).toBe(true);

    // The restored setting is in force, not only shown: a run keeps the display free to sleep.
    await menu.click('Start Kelo');
    await heldBecomes(d, [SYSTEM_INHIBITOR]);
    expect(await storedSettings(d.home)).toEqual(saved);
  });

  it('replaces a corrupt store.json with a well-formed one', async () => {
    const { desktop: d, menu } = await kelo.ready({
      prepareHome: (home) => {
        mkdirSync(dirname(storeFile(home)), { recursive: true });
        writeFileSync(storeFile(home), '{"keepDisplayOn": false, "appsToWatch": [');
      },
    });
    expect(await storedSettings(d.home)).toEqual({
      launchAtLogin: false,
      keepDisplayOn: true,
      appsToWatch: [],
      ...NEW_SETTINGS,
    });
    await marksBecome(menu, {
      [LAUNCH_AT_LOGIN]: false,
      [PREVENT_DISPLAY_SLEEP]: true,
      [NOTIFY_WHEN_RUN_ENDS]: true,
    });
    // The settings work on from the new file.
    await menu.clickIn('Preferences', PREVENT_DISPLAY_SLEEP);
    expect(await storedSettings(d.home, (s) => s['keepDisplayOn'] === false)).toEqual({
      launchAtLogin: false,
      keepDisplayOn: false,
      appsToWatch: [],
      ...NEW_SETTINGS,
    });
  });
});
