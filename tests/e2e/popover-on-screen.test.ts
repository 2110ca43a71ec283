import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { PNG } from 'pngjs';
import { describe, expect, it } from 'vitest';

import type { CdpPage } from './harness/cdp';
import type { KeloDesktop } from './harness/desktop';
import { keloForEachTest } from './harness/kelo-for-each-test';
import type { PanelMenu } from './harness/panel-menu';
import { descendantsOf } from './harness/process-tree';
import { waitFor } from './harness/processes';
import { compareInk, renderedPixels, screenPixels } from './harness/screen-pixels';
import { X11Screen } from './harness/x11';

const SHOTS = join('test-results', 'popover-on-screen');
// Short, so that the cold show comes soon, and long enough for a popover that the menu started
// to load its page and wait for the click; the program's own is 45 s.
const KEEP_ALIVE_MS = 8000;
// A page on screen shows nearly all of its drawing; the rounded corners and a blinking caret
// account for the rest. A blank window with a ghost of the page shows a small part.
const SHOWN = 0.9;

interface PageRow {
  name: string;
  /** The menu rows a person picks, a submenu's row first. */
  rows: string[];
  /** The page's element in the root view. */
  tag: string;
}

const PAGES: PageRow[] = [
  { name: 'About', rows: ['About kelo'], tag: 'app-about' },
  {
    name: 'Custom end time',
    rows: ['Keep awake for...', 'Custom...'],
    tag: 'app-caffeinate-control',
  },
  { name: 'app list', rows: ['While using apps...'], tag: 'app-app-list' },
  { name: 'shortcut', rows: ['Preferences', 'Keyboard Shortcut...'], tag: 'app-shortcut' },
];

/** Opens the menu (and the submenu) as a panel does, then clicks the row. */
async function pick(menu: PanelMenu, rows: string[], prestarted: boolean): Promise<void> {
  if (prestarted) await menu.aboutToShow();
  let parent = 0;
  for (const label of rows.slice(0, -1)) {
    const row = (await menu.rows(parent)).find((candidate) => candidate.label === label);
    if (!row) throw new Error(`no row "${label}" in the tray menu`);
    if (prestarted) await menu.aboutToShow(row.id);
    parent = row.id;
  }
  await menu.click(rows.at(-1) ?? '', parent);
}

function popoverProcesses(desktop: KeloDesktop): number[] {
  return descendantsOf(desktop.kelo.process.pid ?? 0)
    .filter(({ command }) => command.includes('kelo-popover'))
    .map(({ pid }) => pid);
}

/** The popover's page once it has loaded and announced itself to the resident. */
async function loadedPage(desktop: KeloDesktop): Promise<CdpPage> {
  const page = await desktop.page();
  await waitFor('the page to take the controller’s state', async () =>
    (await page.evaluate<boolean>(
      `document.querySelector('app-root')?.controller.current.value != null`,
    ))
      ? true
      : undefined,
  );
  return page;
}

/**
 * Waits until the popover window is on screen with the page's element, then until the screen
 * shows the page's own drawing; keeps both images when it never does.
 */
async function expectOnScreen(
  screen: X11Screen,
  page: CdpPage,
  tag: string,
  shot: string,
): Promise<void> {
  const id = await waitFor('the popover window', () => screen.popoverWindow());
  const rect = await waitFor(`${tag} in the popover on screen`, async () => {
    const now = await screen.geometry(id).catch(() => undefined);
    if (!now?.viewable) return undefined;
    const content = await page.evaluate<number>(`(() => {
      const root = document.querySelector('app-root');
      const shown = root?.shadowRoot?.querySelector(${JSON.stringify(tag)});
      return shown && document.visibilityState === 'visible' ? Math.ceil(root.getBoundingClientRect().height) : 0;
    })()`);
    return content > 0 && content === now.height ? now : undefined;
  });
  // What reaches the screen first, before anything asks the page to draw for a capture.
  let onScreen = await screenPixels(screen.display, rect);
  const rendered = await renderedPixels(page);
  let last = compareInk(rendered, onScreen);
  try {
    await waitFor(
      `the ${tag} page's own pixels on screen`,
      async () => {
        last = compareInk(rendered, onScreen);
        if (last.ink > 0 && last.shown >= SHOWN) return true;
        onScreen = await screenPixels(screen.display, rect);
        return undefined;
      },
      5000,
    );
  } catch (error) {
    mkdirSync(SHOTS, { recursive: true });
    writeFileSync(join(SHOTS, `${shot}-screen.png`), PNG.sync.write(onScreen));
    writeFileSync(join(SHOTS, `${shot}-page.png`), PNG.sync.write(rendered));
    throw new Error(
      `${(error as Error).message}: the screen shows ${(last.shown * 100).toFixed(0)} % of the page's ${last.ink} drawn pixels (images in ${SHOTS})`,
      { cause: error },
    );
  }
}

/** The page on screen as `expectOnScreen` requires, then hidden again with Escape. */
async function shownThenHidden(
  screen: X11Screen,
  desktop: KeloDesktop,
  tag: string,
  shot: string,
): Promise<void> {
  // Connected afresh: under load the popover that the menu started may have ended before the
  // click, and the click then started another.
  const page = await desktop.page();
  try {
    await expectOnScreen(screen, page, tag, shot);
    await screen.keys('Escape');
    await waitFor('the popover hidden', async () =>
      (await page.evaluate<string>('document.visibilityState')) === 'hidden' ? true : undefined,
    );
  } finally {
    page.close();
  }
}

// Every page on LXQt; on XFCE the two pages that the app list's full height does not cover.
const CASES = [
  ...PAGES.map((page) => ({ panel: 'lxqt' as const, ...page })),
  ...PAGES.filter(({ tag }) => tag !== 'app-app-list').map((page) => ({
    panel: 'xfce' as const,
    ...page,
  })),
];

describe('the popover as the screen shows it, in a real panel', () => {
  const kelo = keloForEachTest();

  it.each(CASES)(
    'in $panel paints the $name page on screen when pre-started, shown again, and cold',
    async ({ panel, rows, tag }) => {
      const { desktop, menu } = await kelo.ready({
        panel,
        env: () => ({ KELO_POPOVER_KEEP_ALIVE_MS: String(KEEP_ALIVE_MS) }),
      });
      const screen = new X11Screen(desktop.display);
      const shot = `${panel}-${tag.replace(/^app-/, '')}`;

      // The menu opens: the popover starts and loads its page while the person reads the rows.
      await menu.aboutToShow();
      (await loadedPage(desktop)).close();
      await pick(menu, rows, true);
      await shownThenHidden(screen, desktop, tag, `${shot}-prestarted`);

      await pick(menu, rows, true);
      await shownThenHidden(screen, desktop, tag, `${shot}-again`);

      await waitFor('the popover process to end', () =>
        popoverProcesses(desktop).length === 0 ? true : undefined,
      );
      await pick(menu, rows, false);
      await shownThenHidden(screen, desktop, tag, `${shot}-cold`);
      expect(popoverProcesses(desktop)).toHaveLength(1);
    },
  );
});
