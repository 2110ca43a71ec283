import { execFile } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { PNG } from 'pngjs';
import { describe, expect, it } from 'vitest';

import type { KeloDesktop } from './harness/desktop';
import { keloForEachTest } from './harness/kelo-for-each-test';
import type { PanelMenu } from './harness/panel-menu';
import type { RealPanel } from './harness/real-panels';
import { waitFor } from './harness/processes';
import { screenPixels, type ScreenRect } from './harness/screen-pixels';
import { openboxWithTrayer, X11Screen, type WindowGeometry } from './harness/x11';

const run = promisify(execFile);
const SHOTS = join('test-results', 'desktop-look');

function overlaps(a: ScreenRect, b: ScreenRect): boolean {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

/** The bounding box of the pixels that differ between two images of the same rectangle. */
function changedBox(before: PNG, after: PNG, origin: ScreenRect): ScreenRect | undefined {
  let left = Infinity;
  let top = Infinity;
  let right = -1;
  let bottom = -1;
  for (let y = 0; y < before.height; y++)
    for (let x = 0; x < before.width; x++) {
      const i = (y * before.width + x) * 4;
      if (before.data.readUInt32BE(i) === after.data.readUInt32BE(i)) continue;
      left = Math.min(left, x);
      right = Math.max(right, x);
      top = Math.min(top, y);
      bottom = Math.max(bottom, y);
    }
  if (right < 0) return undefined;
  return {
    x: origin.x + left,
    y: origin.y + top,
    width: right - left + 1,
    height: bottom - top + 1,
  };
}

/**
 * Where the panel draws Kelo's icon: the panel draws it, so no window of Kelo's tells. The icon
 * changes its image when a run starts; the part of the screen that changes with it is the icon.
 */
async function iconOnPanel(
  desktop: KeloDesktop,
  menu: PanelMenu,
  screen: ScreenRect,
): Promise<ScreenRect> {
  const before = await screenPixels(desktop.display, screen);
  await menu.click('Start Kelo');
  const icon = await waitFor('the icon to show the run', async () =>
    changedBox(before, await screenPixels(desktop.display, screen), screen),
  );
  await menu.click('Stop Kelo');
  return icon;
}

/** The mean brightness (0 to 255) of a rectangle of the screen. */
async function brightness(display: string, rect: ScreenRect): Promise<number> {
  const image = await screenPixels(display, rect);
  let sum = 0;
  for (let i = 0; i < image.data.length; i += 4)
    sum +=
      0.299 * (image.data[i] ?? 0) +
      0.587 * (image.data[i + 1] ?? 0) +
      0.114 * (image.data[i + 2] ?? 0);
  return sum / (image.width * image.height);
}

/** Kelo's menu window, the one of its windows on screen that is not the popover. */
async function menuWindow(screen: X11Screen): Promise<{ id: string; rect: WindowGeometry }> {
  return waitFor('Kelo’s menu on screen', async () => {
    const popover = await screen.popoverWindow();
    for (const id of await screen.search(['--onlyvisible', '--class', 'kelo'])) {
      if (id === popover) continue;
      const rect = await screen.geometry(id);
      // Panels that host the icon themselves leave none of Kelo's windows on the tray.
      if (rect.viewable && rect.height > 60) return { id, rect };
    }
    return undefined;
  });
}

/** Keeps what a person would look at, for the record and for a failure's reader. */
async function shoot(display: string, name: string, rect: ScreenRect): Promise<void> {
  mkdirSync(SHOTS, { recursive: true });
  writeFileSync(join(SHOTS, `${name}.png`), PNG.sync.write(await screenPixels(display, rect)));
}

/** The lightness (percent) of a colour the page's theme variables hold: "hsla(0deg, 0%, 12%, 1)". */
function backgroundLightness(colour: string): number {
  return Number(/,\s*(\d+(?:\.\d+)?)%,\s*[\d.]+\)$/.exec(colour)?.[1] ?? NaN);
}

/**
 * Sets the GTK theme as each desktop's settings tool does: XFCE's in its settings daemon's
 * xsettings channel, LXQt's in GTK's own settings.ini.
 */
async function setGtkTheme(desktop: KeloDesktop, panel: RealPanel, theme: string): Promise<void> {
  if (panel === 'xfce') {
    await run(
      'xfconf-query',
      ['-c', 'xsettings', '-p', '/Net/ThemeName', '-n', '-t', 'string', '-s', theme],
      { env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: desktop.sessionBus } },
    );
    return;
  }
  const folder = join(desktop.home, '.config', 'gtk-3.0');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, 'settings.ini'), `[Settings]\ngtk-theme-name=${theme}\n`);
}

const PANELS: RealPanel[] = ['xfce', 'lxqt'];

/** Kelo ready on a real panel, with the place of its icon there and a click on it. */
async function onPanel(kelo: ReturnType<typeof keloForEachTest>, panel: RealPanel) {
  const { desktop, menu } = await kelo.ready({ panel });
  const screen = new X11Screen(desktop.display);
  const root = await screen.root();
  const icon = await iconOnPanel(desktop, menu, root);
  const clickIcon = () =>
    screen.click(icon.x + Math.floor(icon.width / 2), icon.y + Math.floor(icon.height / 2));
  return { desktop, menu, screen, root, icon, clickIcon };
}

describe('the tray menu as the desktop shows it, on a real panel', () => {
  const kelo = keloForEachTest();

  it.each(PANELS)(
    'in %s a left click opens the menu beside the icon, in the light theme',
    async (panel) => {
      const { desktop, screen, root, icon, clickIcon } = await onPanel(kelo, panel);
      await clickIcon();
      const { rect } = await menuWindow(screen);
      await shoot(desktop.display, `${panel}-left-click-light`, root);
      expect(overlaps(rect, icon), JSON.stringify({ rect, icon })).toBe(false);
      // Beside the icon: right under a panel at the top, right over one at the bottom.
      if (icon.y < root.height / 2) expect(rect.y).toBeGreaterThanOrEqual(icon.y + icon.height);
      else expect(rect.y + rect.height).toBeLessThanOrEqual(icon.y);
      expect(await brightness(desktop.display, rect)).toBeGreaterThan(160);
      await screen.keys('Escape');
    },
  );

  it.each(PANELS)(
    'in %s follows a dark GTK theme set while Kelo runs: the menu and the popover turn dark',
    async (panel) => {
      const { desktop, menu, screen, root, clickIcon } = await onPanel(kelo, panel);

      // The menu about to open starts the popover, whose page follows the theme while hidden.
      await menu.aboutToShow();
      const page = await desktop.page();
      await setGtkTheme(desktop, panel, 'Adwaita-dark');
      try {
        await waitFor('the page in dark colours', async () =>
          backgroundLightness(
            await page.evaluate<string>(
              `document.documentElement.style.getPropertyValue('--background')`,
            ),
          ) < 30
            ? true
            : undefined,
        );
      } finally {
        page.close();
      }

      await clickIcon();
      const { rect } = await menuWindow(screen);
      await shoot(desktop.display, `${panel}-left-click-dark`, root);
      expect(await brightness(desktop.display, rect)).toBeLessThan(100);
      await screen.keys('Escape');

      // Back to the light theme: the next menu is light again.
      await setGtkTheme(desktop, panel, 'Adwaita');
      await waitFor('the light menu', async () => {
        await clickIcon();
        const shown = await menuWindow(screen);
        const light = (await brightness(desktop.display, shown.rect)) > 160;
        await screen.keys('Escape');
        return light ? true : undefined;
      });
    },
  );

  it.each([1, 3])(
    'on an X11 tray (trayer) button %i opens the menu beside the icon, not at the pointer over it',
    async (button) => {
      // No StatusNotifierWatcher: Qt puts the icon on trayer, and Kelo draws the menu itself.
      const desktop = await kelo.start({
        fake: ['--no-watcher'],
        beforeKelo: openboxWithTrayer('top'),
      });
      await desktop.controller().started();
      const screen = new X11Screen(desktop.display);
      const iconId = await waitFor('the icon on the tray', async () => {
        const shown = await screen.search(['--onlyvisible', '--class', 'kelo']);
        return shown.length === 1 ? shown[0] : undefined;
      });
      const icon = await screen.geometry(iconId);
      await run(
        'xdotool',
        [
          'mousemove',
          String(icon.x + Math.floor(icon.width / 2)),
          String(icon.y + Math.floor(icon.height / 2)),
          'click',
          String(button),
        ],
        { env: { ...process.env, DISPLAY: desktop.display } },
      );
      const { rect } = await menuWindow(screen);
      await shoot(desktop.display, `trayer-button-${button}`, await screen.root());
      expect(overlaps(rect, icon), JSON.stringify({ rect, icon })).toBe(false);
      expect(rect.y).toBe(icon.y + icon.height);
      await screen.keys('Escape');
    },
  );
});
