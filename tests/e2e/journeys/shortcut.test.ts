import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { describe, expect, it } from 'vitest';

import type { CdpPage } from '../harness/cdp';
import { buildDir, type KeloDesktop } from '../harness/desktop';
import { keloForEachTest } from '../harness/kelo-for-each-test';
import {
  DISPLAY_INHIBITOR,
  SYSTEM_INHIBITOR,
  heldBecomes,
  storedSettings,
} from '../harness/journey';
import { clickElement, readElement } from '../harness/page-input';
import type { PanelMenu } from '../harness/panel-menu';
import { holdsFor, start, waitFor, type Child } from '../harness/processes';

const PAGE = ['app-root', 'app-shortcut'];
const FIELD = [...PAGE, 'input.keys'];
const MESSAGE = [...PAGE, '#message'];
const SAVE = [...PAGE, 'button.primary'];
const keyHolder = join(buildDir, 'tests/fakes/kelo-key-holder');
// ControlMask | Mod1Mask (Alt).
const CTRL_ALT = '12';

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

async function shortcutRow(menu: PanelMenu): Promise<string | undefined> {
  return (await menu.submenu('Preferences')).at(-1)?.label;
}

function rowBecomes(menu: PanelMenu, label: string): Promise<true> {
  return waitFor(`the row "${label}"`, async () =>
    (await shortcutRow(menu)) === label ? true : undefined,
  );
}

/** Opens the page from its row, presses the keys into it and saves them. */
async function setOnThePage(menu: PanelMenu, d: KeloDesktop): Promise<CdpPage> {
  await menu.clickIn('Preferences', (await shortcutRow(menu)) ?? '');
  const page = await d.page();
  await clickElement(page, FIELD);
  // Ctrl+Alt+K: modifiers 2 (Ctrl) | 1 (Alt).
  for (const type of ['keyDown', 'keyUp'])
    await page.send('Input.dispatchKeyEvent', {
      type,
      key: 'k',
      code: 'KeyK',
      modifiers: 3,
      windowsVirtualKeyCode: 75,
    });
  expect(await readElement<string>(page, FIELD, 'element.value')).toBe('Ctrl+Alt+K');
  await clickElement(page, SAVE);
  return page;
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

  it('keys another program holds: the row and the tooltip say so, the setting stays, saving again tries again', async () => {
    let holder: Child | undefined;
    const {
      desktop: d,
      menu,
      item,
    } = await kelo.ready({
      prepareHome: (home) => {
        const dir = join(home, '.local/share/app.kelo.Kelo');
        mkdirSync(dir, { recursive: true });
        writeFileSync(join(dir, 'store.json'), JSON.stringify({ toggleShortcut: 'Ctrl+Alt+K' }));
      },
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
});
