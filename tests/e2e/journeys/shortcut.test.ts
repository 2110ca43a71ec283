import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { describe, expect, it } from 'vitest';

import type { CdpPage } from '../harness/cdp';
import { dbusCall } from '../harness/dbus';
import { buildDir, type KeloDesktop } from '../harness/desktop';
import { keloForEachTest } from '../harness/kelo-for-each-test';
import {
  DISPLAY_INHIBITOR,
  SYSTEM_INHIBITOR,
  heldBecomes,
  storedSettings,
} from '../harness/journey';
import { clickElement, readElement } from '../harness/page-input';
import { descendantsOf } from '../harness/process-tree';
import type { PanelMenu } from '../harness/panel-menu';
import { holdsFor, start, waitFor, type Child } from '../harness/processes';
import { startOpenbox } from '../harness/x11';

const PAGE = ['app-root', 'app-shortcut'];
const FIELD = [...PAGE, 'input.keys'];
const MESSAGE = [...PAGE, '#message'];
const SAVE = [...PAGE, 'button.primary'];
const CANCEL = [...PAGE, '.secondary button:last-child'];
const keyHolder = join(buildDir, 'tests/fakes/kelo-key-holder');
// ControlMask | Mod1Mask (Alt).
const CTRL_ALT = '12';

// Ctrl+Alt+K as Qt codes it for kglobalaccel: Key_K | ControlModifier | AltModifier.
const CTRL_ALT_K_QT = 0x4b | 0x04000000 | 0x08000000;

function storeShortcut(home: string, sequence: string): void {
  const dir = join(home, '.local/share/app.kelo.Kelo');
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, 'store.json'), JSON.stringify({ toggleShortcut: sequence }));
}

/** KDE's own global accelerator service (kglobalaccel5, KF5), on the desktop's session bus. */
async function startKGlobalAccel(
  env: NodeJS.ProcessEnv,
  keep: (child: Child) => void,
): Promise<string> {
  const bus = env['DBUS_SESSION_BUS_ADDRESS'] ?? '';
  keep(start('kglobalaccel5', 'kglobalaccel5', [], env));
  await waitFor('kglobalaccel on the session bus', async () =>
    (await dbusCall(bus, 'org.freedesktop.DBus', '/', 'org.freedesktop.DBus.ListNames')).includes(
      '"org.kde.kglobalaccel"',
    )
      ? true
      : undefined,
  );
  return bus;
}

/** Presses keys on Kelo's display as a person would, wherever the focus is. */
async function xdotool(d: KeloDesktop, args: string[]): Promise<void> {
  const tool = start('xdotool', 'xdotool', args, { ...process.env, DISPLAY: d.display });
  const ended = await tool.exitWithin(10000);
  if (ended === 'still running' || ended.code !== 0)
    throw new Error(`xdotool ${args.join(' ')} failed: ${tool.output.join('\n')}`);
}

/** A window of another program, with the keyboard focus. */
async function focusElsewhere(d: KeloDesktop, keep: (child: Child) => void): Promise<void> {
  const other = start('xmessage', 'xmessage', ['-name', 'elsewhere', 'Another program'], {
    ...process.env,
    DISPLAY: d.display,
  });
  keep(other);
  await xdotool(d, ['search', '--sync', '--classname', 'elsewhere', 'windowfocus', '--sync']);
}

/** Another program's window, clicked with the pointer as a person would. */
async function clickElsewhere(d: KeloDesktop, keep: (child: Child) => void): Promise<void> {
  const other = start('xmessage', 'xmessage', ['-name', 'elsewhere', 'Another program'], {
    ...process.env,
    DISPLAY: d.display,
  });
  keep(other);
  await xdotool(d, [
    'search',
    '--sync',
    '--onlyvisible',
    '--classname',
    'elsewhere',
    'mousemove',
    '--window',
    '%1',
    '8',
    '8',
    'click',
    '1',
  ]);
}

async function shortcutRow(menu: PanelMenu): Promise<string | undefined> {
  return (await menu.submenu('Preferences')).at(-1)?.label;
}

async function rowBecomes(menu: PanelMenu, label: string): Promise<void> {
  let last: string | undefined;
  try {
    await waitFor(`the row "${label}"`, async () => {
      last = await shortcutRow(menu);
      return last === label ? true : undefined;
    });
  } catch (error) {
    throw new Error(`${(error as Error).message}; the row reads "${last}"`, { cause: error });
  }
}

/** Opens the page from its row, once its field has the focus. */
async function openThePage(menu: PanelMenu, d: KeloDesktop): Promise<CdpPage> {
  await menu.clickIn('Preferences', (await shortcutRow(menu)) ?? '');
  const page = await d.page();
  // The page may still be coming onto the screen: click until the field has the focus.
  await waitFor('the keys field to have the focus', async () => {
    if (await readElement<boolean>(page, FIELD, `element.matches(':focus')`)) return true;
    await clickElement(page, FIELD);
    return undefined;
  });
  return page;
}

/** Opens the page from its row, presses the keys into it and saves them. */
async function setOnThePage(menu: PanelMenu, d: KeloDesktop): Promise<CdpPage> {
  const page = await openThePage(menu, d);
  // Ctrl+Alt+K: modifiers 2 (Ctrl) | 1 (Alt).
  for (const type of ['keyDown', 'keyUp'])
    await page.send('Input.dispatchKeyEvent', {
      type,
      key: 'k',
      code: 'KeyK',
      modifiers: 3,
      windowsVirtualKeyCode: 75,
    });
  await waitFor('the field to show the keys', async () =>
    (await readElement<string>(page, FIELD, 'element.value')) === 'Ctrl+Alt+K' ? true : undefined,
  );
  await clickElement(page, SAVE);
  return page;
}

function fieldShows(page: CdpPage, text: string): Promise<true> {
  return waitFor(`the field to show "${text}"`, async () =>
    (await readElement<string>(page, FIELD, 'element.value')) === text ? true : undefined,
  );
}

interface ShortcutRecord {
  state: string;
  suspended: boolean;
  revision: number;
}

/** Waits until the resident's record of the shortcut is as `wanted` says, and gives it. */
function recordBecomes(d: KeloDesktop, what: string, wanted: (r: ShortcutRecord) => boolean) {
  return waitFor(what, async () => {
    const record = (await d.controller().call('shortcut.status')).value as ShortcutRecord;
    return wanted(record) ? record : undefined;
  });
}

/**
 * Presses the saved keys into the open page once Kelo has let them go: they show there and
 * Kelo is not started. Gives the record's revision at that time.
 */
async function pressIntoThePage(d: KeloDesktop, page: CdpPage): Promise<number> {
  const { revision } = await recordBecomes(d, 'the keys let go', (r) => r.suspended);
  // Other keys first, so that the field shows what was pressed, not what was saved.
  await xdotool(d, ['key', 'ctrl+alt+j']);
  await fieldShows(page, 'Ctrl+Alt+J');
  await xdotool(d, ['key', 'ctrl+alt+k']);
  await fieldShows(page, 'Ctrl+Alt+K');
  await holdsFor('Kelo not started', async () => (await d.held()).length === 0, 1000);
  expect(await status(d)).toMatchObject({ running: false });
  return revision;
}

/** Once the keys are registered again (after the revision `since`), pressing them twice starts and stops Kelo. */
async function keysToggleKelo(d: KeloDesktop, since = -1): Promise<void> {
  await recordBecomes(
    d,
    'the keys taken again',
    (r) => !r.suspended && r.revision > since && r.state === 'registered',
  );
  await xdotool(d, ['key', 'ctrl+alt+k']);
  await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);
  await xdotool(d, ['key', 'ctrl+alt+k']);
  await heldBecomes(d, []);
}

function popoverHidden(page: CdpPage): Promise<true> {
  return waitFor('the popover hidden', async () =>
    (await page.evaluate<string>('document.visibilityState')) === 'hidden' ? true : undefined,
  );
}

function messageSays(page: CdpPage, text: string): Promise<true> {
  return waitFor(`the page to say "${text}"`, async () =>
    (await readElement<string>(page, MESSAGE, 'element.textContent.trim()')) === text
      ? true
      : undefined,
  );
}

/** What `kelo status` says of the run. */
async function status(d: KeloDesktop): Promise<Record<string, unknown>> {
  return JSON.parse((await d.command(['status', '--json'])).stdout) as Record<string, unknown>;
}

describe('the global shortcut', () => {
  const kelo = keloForEachTest();

  it('set on its page, it starts and stops Kelo while another window has the focus', async () => {
    const others: Child[] = [];
    const { desktop: d, menu } = await kelo.ready();
    try {
      expect(await shortcutRow(menu)).toBe('Keyboard Shortcut...');
      const page = await setOnThePage(menu, d);
      await messageSays(page, 'Pressing Ctrl+Alt+K anywhere starts or stops Kelo.');
      await storedSettings(d.home, (settings) => settings['toggleShortcut'] === 'Ctrl+Alt+K');
      await rowBecomes(menu, 'Keyboard Shortcut: Ctrl+Alt+K...');
      page.close();

      await focusElsewhere(d, (child) => others.push(child));
      await xdotool(d, ['key', 'ctrl+alt+k']);
      await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);
      expect(await status(d)).toMatchObject({ running: true, duration: 0 });

      await xdotool(d, ['key', 'ctrl+alt+k']);
      await heldBecomes(d, []);
      expect(await status(d)).toMatchObject({ running: false });
    } finally {
      for (const child of others) await child.stop();
    }
  });

  it('while its page is open, the saved keys reach the field instead of starting Kelo, and work again once it is left', async () => {
    const others: Child[] = [];
    // A real window manager, which hands the focus to the window clicked.
    const { desktop: d, menu } = await kelo.ready({
      prepareHome: (home) => storeShortcut(home, 'Ctrl+Alt+K'),
      beforeKelo: startOpenbox,
    });
    try {
      await rowBecomes(menu, 'Keyboard Shortcut: Ctrl+Alt+K...');
      await keysToggleKelo(d);

      // Left with Cancel.
      let page = await openThePage(menu, d);
      let letGo = await pressIntoThePage(d, page);
      await rowBecomes(menu, 'Keyboard Shortcut: Ctrl+Alt+K...');
      await clickElement(page, CANCEL);
      await popoverHidden(page);
      page.close();
      await keysToggleKelo(d, letGo);
      expect((await storedSettings(d.home))['toggleShortcut']).toBe('Ctrl+Alt+K');

      // Left by a click in another program's window.
      page = await openThePage(menu, d);
      letGo = await pressIntoThePage(d, page);
      await clickElsewhere(d, (child) => others.push(child));
      await popoverHidden(page);
      page.close();
      await keysToggleKelo(d, letGo);

      // Another page shown in its place, as its menu row shows it.
      page = await openThePage(menu, d);
      letGo = await pressIntoThePage(d, page);
      await d.controller().evaluate(`keloServices.popover.showWindow('/about'), true`);
      await waitFor('the About page', async () =>
        (await readElement<boolean>(page, ['app-root', 'app-about'], 'true')) ? true : undefined,
      );
      page.close();
      await keysToggleKelo(d, letGo);
      await d.controller().evaluate(`keloServices.popover.hideWindow(), true`);

      // The popover process gone while the page was open.
      page = await openThePage(menu, d);
      letGo = await pressIntoThePage(d, page);
      const popovers = descendantsOf(d.kelo.process.pid ?? 0).filter(({ command }) =>
        command.includes('kelo-popover'),
      );
      expect(popovers).toHaveLength(1);
      process.kill(popovers[0].pid, 'SIGKILL');
      page.close();
      await keysToggleKelo(d, letGo);
    } finally {
      for (const child of others) await child.stop();
    }
  });

  it('keys another program holds: the row and the tooltip say so, the setting stays, saving again tries again', async () => {
    let holder: Child | undefined;
    const {
      desktop: d,
      menu,
      item,
    } = await kelo.ready({
      prepareHome: (home) => storeShortcut(home, 'Ctrl+Alt+K'),
      beforeKelo: async (env, keep) => {
        holder = start('key holder', keyHolder, ['k', CTRL_ALT], env);
        keep(holder);
        await holder.lineMatching(/^held$/);
      },
    });
    await rowBecomes(menu, 'Keyboard Shortcut: Ctrl+Alt+K (not working)...');
    await waitFor('the tooltip', async () =>
      (await item.tooltip()).includes('Another program already uses Ctrl+Alt+K.')
        ? true
        : undefined,
    );
    await xdotool(d, ['key', 'ctrl+alt+k']);
    await holdsFor('nothing held', async () => (await d.held()).length === 0, 1000);
    expect((await storedSettings(d.home))['toggleShortcut']).toBe('Ctrl+Alt+K');

    // The other program lets go; the page still tells why, and saving the keys again works.
    await holder?.stop();
    const page = await setOnThePage(menu, d);
    await messageSays(page, 'Pressing Ctrl+Alt+K anywhere starts or stops Kelo.');
    await rowBecomes(menu, 'Keyboard Shortcut: Ctrl+Alt+K...');
    page.close();
    await xdotool(d, ['key', 'ctrl+alt+k']);
    await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);
  });

  it('through the desktop portal, the row, the tooltip and the page name the keys the desktop bound, and follow their change in its settings', async () => {
    const {
      desktop: d,
      menu,
      item,
    } = await kelo.ready({
      prepareHome: (home) => storeShortcut(home, 'Ctrl+Alt+K'),
      fake: ['--portal-shortcuts'],
    });
    // The desktop let the person choose Meta+K when binding.
    await rowBecomes(menu, 'Keyboard Shortcut: Meta+K...');
    const changeKeys = (trigger: string) =>
      dbusCall(
        d.sessionBus,
        'app.kelo.FakeDesktop',
        '/app/kelo/FakeDesktop',
        'app.kelo.FakeDesktop.ChangeShortcutKeys',
        [`string:${trigger}`],
      );
    await changeKeys('Ctrl+Shift+Y');
    await rowBecomes(menu, 'Keyboard Shortcut: Ctrl+Shift+Y...');
    const page = await openThePage(menu, d);
    await messageSays(page, 'Pressing Ctrl+Shift+Y anywhere starts or stops Kelo.');
    page.close();

    // The keys removed in the desktop's settings.
    await changeKeys('');
    await rowBecomes(menu, 'Keyboard Shortcut: Ctrl+Alt+K (not working)...');
    await waitFor('the tooltip', async () =>
      (await item.tooltip()).includes(
        'The shortcut\u2019s keys were removed in the desktop\u2019s settings.',
      )
        ? true
        : undefined,
    );
    expect((await storedSettings(d.home))['toggleShortcut']).toBe('Ctrl+Alt+K');
  });

  it('on KDE Plasma 5, goes through kglobalaccel: its presses toggle Kelo, and it keeps the keys under Kelo', async () => {
    const { desktop: d, menu } = await kelo.ready({
      prepareHome: (home) => storeShortcut(home, 'Ctrl+Alt+K'),
      beforeKelo: async (env, keep) => void (await startKGlobalAccel(env, keep)),
    });
    await rowBecomes(menu, 'Keyboard Shortcut: Ctrl+Alt+K...');
    await waitFor('the keys registered', async () =>
      (await d.controller().evaluate<string>('keloServices.shortcut.status.value.state')) ===
      'registered'
        ? true
        : undefined,
    );
    await xdotool(d, ['key', 'ctrl+alt+k']);
    await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);
    await xdotool(d, ['key', 'ctrl+alt+k']);
    await heldBecomes(d, []);
    const config = await waitFor('kglobalaccel to save the keys', () => {
      try {
        const text = readFileSync(join(d.home, '.config/kglobalshortcutsrc'), 'utf8');
        return text.includes('[app.kelo.Kelo]') ? text : undefined;
      } catch {
        return undefined;
      }
    });
    expect(config).toMatch(/^toggle=Ctrl\+Alt\+K,/m);
  });

  it('on KDE Plasma 5, the keys are given back to kglobalaccel while the page is open, and taken again after', async () => {
    let bus = '';
    const { desktop: d, menu } = await kelo.ready({
      prepareHome: (home) => storeShortcut(home, 'Ctrl+Alt+K'),
      beforeKelo: async (env, keep) => void (bus = await startKGlobalAccel(env, keep)),
    });
    const kelosKeys = async () =>
      (
        await dbusCall(
          bus,
          'org.kde.kglobalaccel',
          '/kglobalaccel',
          'org.kde.KGlobalAccel.getGlobalShortcutsByKey',
          [`int32:${CTRL_ALT_K_QT}`],
        )
      ).includes('"app.kelo.Kelo"');
    await keysToggleKelo(d);

    const page = await openThePage(menu, d);
    await waitFor('kglobalaccel to let the keys go', async () =>
      (await kelosKeys()) ? undefined : true,
    );
    const letGo = await pressIntoThePage(d, page);
    await rowBecomes(menu, 'Keyboard Shortcut: Ctrl+Alt+K...');
    // Left with Escape.
    await xdotool(d, ['key', 'Escape']);
    await popoverHidden(page);
    page.close();
    await keysToggleKelo(d, letGo);
    expect(await kelosKeys()).toBe(true);
  });

  it('on KDE Plasma 5, keys another component holds are not working, and nothing is taken from it', async () => {
    let bus = '';
    const { desktop: d, menu } = await kelo.ready({
      prepareHome: (home) => storeShortcut(home, 'Ctrl+Alt+K'),
      beforeKelo: async (env, keep) => {
        bus = await startKGlobalAccel(env, keep);
        const other = 'array:string:org.other.App,act,Other,Another action';
        await dbusCall(
          bus,
          'org.kde.kglobalaccel',
          '/kglobalaccel',
          'org.kde.KGlobalAccel.doRegister',
          [other],
        );
        await dbusCall(
          bus,
          'org.kde.kglobalaccel',
          '/kglobalaccel',
          'org.kde.KGlobalAccel.setShortcut',
          [other, `array:int32:${CTRL_ALT_K_QT}`, 'uint32:6'],
        );
      },
    });
    await rowBecomes(menu, 'Keyboard Shortcut: Ctrl+Alt+K (not working)...');
    const owners = await dbusCall(
      bus,
      'org.kde.kglobalaccel',
      '/kglobalaccel',
      'org.kde.KGlobalAccel.getGlobalShortcutsByKey',
      [`int32:${CTRL_ALT_K_QT}`],
    );
    expect(owners).toContain('"org.other.App"');
    expect(owners).not.toContain('"app.kelo.Kelo"');
    await xdotool(d, ['key', 'ctrl+alt+k']);
    await holdsFor('nothing held', async () => (await d.held()).length === 0, 1000);
  });
});
