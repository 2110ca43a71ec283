import { afterEach, describe, expect, it } from 'vitest';

import type { CdpPage } from './harness/cdp';
import type { KeloDesktop } from './harness/desktop';
import { keloForEachTest } from './harness/kelo-for-each-test';
import { clickStartOf } from './harness/page-input';
import { holdsFor, sleep, waitFor } from './harness/processes';
import { openboxWithTrayer, X11Screen, type TrayEdge, type WindowGeometry } from './harness/x11';

// Rows counted up from the bottom of the tray menu (Quit is the last), as the keyboard reaches them.
const ABOUT_ROW = 2;
// "While using apps...", above "Automatically", "Preferences", "What keeps this computer awake"
// and "About".
const APP_LIST_ROW = 6;

interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

function overlaps(a: Rect, b: Rect): boolean {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

/** The tray icon's window: at start-up the only one of Kelo's that is on screen. */
async function trayIcon(screen: X11Screen): Promise<{ id: string; rect: WindowGeometry }> {
  const id = await waitFor('the icon on the tray', async () => {
    const shown = await screen.search(['--onlyvisible', '--class', 'kelo']);
    return shown.length === 1 ? shown[0] : undefined;
  });
  return { id, rect: await screen.geometry(id) };
}

/** Waits until the popover's window title (what window lists and screen readers read) names the page. */
async function titleNames(screen: X11Screen, text: string): Promise<void> {
  const id = (await screen.popoverWindow()) ?? '';
  await waitFor(`the window title "${text}"`, async () =>
    (await screen.xprop(['-id', id, '_NET_WM_NAME'])).includes(text) ? true : undefined,
  );
}

/** Clicks the tray icon and picks the row `rowsUp` rows up from the bottom of its menu. */
async function pickFromTrayMenu(
  screen: X11Screen,
  icon: { id: string; rect: Rect },
  rowsUp: number,
): Promise<void> {
  const { rect } = icon;
  await screen.click(rect.x + Math.floor(rect.width / 2), rect.y + Math.floor(rect.height / 2));
  await waitFor('the tray menu to open', async () =>
    (await screen.search(['--onlyvisible', '--class', 'kelo'])).some((id) => id !== icon.id)
      ? true
      : undefined,
  );
  // The menu grabs the keyboard just after it maps, and no window property or event seen from
  // outside tells when: a bounded pause, so that the keys reach the menu.
  await sleep(150);
  await screen.keys(...Array<string>(rowsUp).fill('Up'), 'Return');
}

/**
 * Follows the popover from the moment it is asked for until it shows `tag` at the page's full
 * height; returns each distinct place and size the window had while on screen, the last being
 * the final one.
 */
async function watchShowing(
  screen: X11Screen,
  page: CdpPage,
  tag: string,
): Promise<WindowGeometry[]> {
  const seen: WindowGeometry[] = [];
  let id: string | undefined;
  await waitFor(
    `${tag} in the popover on screen`,
    async () => {
      id ??= await screen.popoverWindow();
      if (!id) return undefined;
      const now = await screen.geometry(id).catch(() => undefined);
      if (!now?.viewable) return undefined;
      const last = seen.at(-1);
      if (!last || JSON.stringify(last) !== JSON.stringify(now)) seen.push(now);
      const content = await page.evaluate<number>(`(() => {
        const root = document.querySelector('app-root');
        const shown = root?.shadowRoot?.querySelector(${JSON.stringify(tag)});
        return shown && document.visibilityState === 'visible' ? Math.ceil(root.getBoundingClientRect().height) : 0;
      })()`);
      return content > 0 && content === now.height ? true : undefined;
    },
    20000,
  );
  // Nothing moves once the page has settled. A move that never comes announces nothing: the
  // window is watched for a while instead.
  const settled = JSON.stringify(seen.at(-1));
  await holdsFor(
    'the popover in place',
    async () => JSON.stringify(await screen.geometry(id ?? '')) === settled,
    400,
  );
  expect(await screen.geometry(id ?? '')).toEqual(seen.at(-1));
  return seen;
}

/** Beside the icon on the tray's side, centred on it as far as the screen allows, all on screen. */
function expectBesideIcon(edge: TrayEdge, window: WindowGeometry, icon: Rect, screen: Rect): void {
  expect(window.x).toBeGreaterThanOrEqual(screen.x);
  expect(window.y).toBeGreaterThanOrEqual(screen.y);
  expect(window.x + window.width).toBeLessThanOrEqual(screen.x + screen.width);
  expect(window.y + window.height).toBeLessThanOrEqual(screen.y + screen.height);
  expect(overlaps(window, icon)).toBe(false);
  if (edge === 'top') expect(window.y).toBe(icon.y + icon.height);
  else expect(window.y + window.height).toBe(icon.y);
  const centred = icon.x + Math.floor(icon.width / 2) - Math.floor(window.width / 2);
  expect(window.x).toBe(
    Math.max(screen.x, Math.min(centred, screen.x + screen.width - window.width)),
  );
}

async function hiddenByEscape(screen: X11Screen, page: CdpPage): Promise<void> {
  await screen.keys('Escape');
  const id = (await screen.popoverWindow()) ?? '';
  await waitFor('the popover to close', async () =>
    (await screen.geometry(id)).viewable ? undefined : true,
  );
  expect(await page.evaluate<string>('document.visibilityState')).toBe('hidden');
}

describe('the popover on a real X11 tray under openbox', () => {
  const kelo = keloForEachTest();
  let page: CdpPage | undefined;
  afterEach(() => {
    page?.close();
    page = undefined;
  });

  async function started(edge: TrayEdge): Promise<{ screen: X11Screen; desktop: KeloDesktop }> {
    // No StatusNotifierWatcher: Qt puts the icon on trayer.
    const desktop = await kelo.start({
      fake: ['--no-watcher'],
      beforeKelo: openboxWithTrayer(edge),
    });
    await desktop.controller().started();
    return { screen: new X11Screen(desktop.display), desktop };
  }

  // The popover's page exists once the popover was first asked for.
  async function popoverPage(desktop: KeloDesktop): Promise<CdpPage> {
    page ??= await desktop.page();
    return page;
  }

  it('opens below an icon on the top edge at each page’s height from its first frame, and Escape closes it', async () => {
    const { screen, desktop } = await started('top');
    const root = await screen.root();
    const icon = await trayIcon(screen);

    await pickFromTrayMenu(screen, icon, ABOUT_ROW);
    const p = await popoverPage(desktop);
    const about = await watchShowing(screen, p, 'app-about');
    expect(about).toHaveLength(1);
    expectBesideIcon('top', about[0], icon.rect, root);
    await titleNames(screen, 'About Kelo');
    await hiddenByEscape(screen, p);

    await pickFromTrayMenu(screen, icon, APP_LIST_ROW);
    const appList = await watchShowing(screen, p, 'app-app-list');
    expect(appList).toHaveLength(1);
    expect(appList[0].height).not.toBe(about[0].height);
    expectBesideIcon('top', appList[0], icon.rect, root);
    await titleNames(screen, 'Apps that keep the computer awake');
    await hiddenByEscape(screen, p);

    // With the keyboard focus in the time field of the custom end-time page.
    await desktop.controller().evaluate(`keloServices.trayMenu.showWindow('/'), true`);
    await watchShowing(screen, p, 'app-caffeinate-control');
    await titleNames(screen, 'Custom end time');
    await clickStartOf(p, ['app-root', 'app-caffeinate-control', 'input.time']);
    await waitFor('the focus in the time field', () =>
      p.evaluate<true | undefined>(
        `document.querySelector('app-root').shadowRoot.querySelector('app-caffeinate-control').shadowRoot.activeElement?.matches('input.time') || undefined`,
      ),
    );
    await hiddenByEscape(screen, p);
  });

  it('stays on an icon on the bottom edge as the page changes its height', async () => {
    const { screen, desktop } = await started('bottom');
    const root = await screen.root();
    const icon = await trayIcon(screen);

    await pickFromTrayMenu(screen, icon, ABOUT_ROW);
    const p = await popoverPage(desktop);
    const about = await watchShowing(screen, p, 'app-about');
    expect(about).toHaveLength(1);
    expectBesideIcon('bottom', about[0], icon.rect, root);

    // Another page in the open popover: the window grows upwards, its bottom edge on the icon.
    await desktop.controller().evaluate(`keloServices.trayMenu.showWindow('/app-list'), true`);
    const appList = await watchShowing(screen, p, 'app-app-list');
    expect(appList.at(-1)!.height).not.toBe(about[0].height);
    expectBesideIcon('bottom', appList.at(-1)!, icon.rect, root);
  });
});
