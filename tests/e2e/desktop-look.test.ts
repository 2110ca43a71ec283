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
import { sleep, waitFor } from './harness/processes';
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

/** The mean brightness (0 to 255) of a picture. */
function brightnessOf(image: PNG): number {
  let sum = 0;
  for (let i = 0; i < image.data.length; i += 4)
    sum +=
      0.299 * (image.data[i] ?? 0) +
      0.587 * (image.data[i + 1] ?? 0) +
      0.114 * (image.data[i + 2] ?? 0);
  return sum / (image.width * image.height);
}

/** Whether a picture is all one colour, as a window not drawn yet. */
function flat(image: PNG): boolean {
  const first = image.data.readUInt32BE(0);
  for (let i = 4; i < image.data.length; i += 4)
    if (image.data.readUInt32BE(i) !== first) return false;
  return true;
}

/** Kelo's menu window, the one of its windows on screen that is not the popover. */
async function menuWindow(screen: X11Screen): Promise<{ id: string; rect: WindowGeometry }> {
  return waitFor('Kelo’s menu on screen', async () => keloMenuWindow(screen));
}

async function keloMenuWindow(
  screen: X11Screen,
): Promise<{ id: string; rect: WindowGeometry } | undefined> {
  const popover = await screen.popoverWindow();
  for (const id of await screen.search(['--onlyvisible', '--class', 'kelo'])) {
    if (id === popover) continue;
    const rect = await screen.geometry(id);
    // Panels that host the icon themselves leave none of Kelo's windows on the tray.
    if (rect.viewable && rect.height > 60) return { id, rect };
  }
  return undefined;
}

/** The part of the screen beyond the panel the icon sits in, where menus open. */
function besidePanel(root: ScreenRect, icon: ScreenRect): ScreenRect {
  return icon.y < root.height / 2
    ? {
        x: 0,
        y: icon.y + icon.height,
        width: root.width,
        height: root.height - icon.y - icon.height,
      }
    : { x: 0, y: 0, width: root.width, height: icon.y };
}

/** A rectangle cut out of a picture of `origin`. */
function cut(image: PNG, origin: ScreenRect, rect: ScreenRect): PNG {
  const out = new PNG({ width: rect.width, height: rect.height });
  PNG.bitblt(image, out, rect.x - origin.x, rect.y - origin.y, rect.width, rect.height, 0, 0);
  return out;
}

/**
 * The share of pixels two pictures of the same size have alike, no channel more than 16 apart: two
 * toolkits smooth the same glyphs a little differently at their edges.
 */
function alike(a: PNG, b: PNG): number {
  let same = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    let apart = 0;
    for (let c = 0; c < 3; c++)
      apart = Math.max(apart, Math.abs((a.data[i + c] ?? 0) - (b.data[i + c] ?? 0)));
    if (apart <= 16) same++;
  }
  return same / (a.width * a.height);
}

/**
 * What a click of `button` on the icon brings onto the screen beside the panel: the bounding box
 * of the change once it has stopped changing, and its pixels. Escape closes it again.
 */
async function menuShownBy(
  desktop: KeloDesktop,
  screen: X11Screen,
  around: ScreenRect,
  icon: ScreenRect,
  button: 1 | 3,
): Promise<{ rect: ScreenRect; image: PNG }> {
  // The pointer waits away from the icon, so that no tooltip comes up over what is compared.
  const park = ['mousemove', '5', String(Math.floor(around.y + around.height / 2))];
  const xdotool = (args: string[]) =>
    run('xdotool', args, { env: { ...process.env, DISPLAY: desktop.display } });
  await xdotool(park);
  const before = await screenPixels(desktop.display, around);
  const centre = [
    String(icon.x + Math.floor(icon.width / 2)),
    String(icon.y + Math.floor(icon.height / 2)),
  ];
  await xdotool(['mousemove', ...centre, 'click', String(button), ...park]);
  let last: { rect: ScreenRect; image: PNG } | undefined;
  const shown = await waitFor(`what button ${button} shows`, async () => {
    const now = await screenPixels(desktop.display, around);
    const rect = changedBox(before, now, around);
    if (!rect || rect.height < 60) return undefined;
    const image = cut(now, around, rect);
    const settled =
      last !== undefined &&
      JSON.stringify(last.rect) === JSON.stringify(rect) &&
      alike(last.image, image) === 1 &&
      last.image.data.equals(image.data);
    last = { rect, image };
    return settled ? last : undefined;
  });
  await screen.keys('Escape');
  await waitFor('the menu to close', async () =>
    changedBox(before, await screenPixels(desktop.display, around), around) ? undefined : true,
  );
  return shown;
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
async function onPanel(
  kelo: ReturnType<typeof keloForEachTest>,
  panel: RealPanel,
  prepareHome?: (home: string) => void,
) {
  const { desktop, menu } = await kelo.ready(prepareHome ? { panel, prepareHome } : { panel });
  const screen = new X11Screen(desktop.display);
  const root = await screen.root();
  const icon = await iconOnPanel(desktop, menu, root);
  return { desktop, menu, screen, root, icon };
}

describe('the tray menu as the desktop shows it, on a real panel', () => {
  const kelo = keloForEachTest();

  // LXQt draws menus by its theme: Clearlooks by default, dark by choice.
  const looks: { panel: RealPanel; lxqtTheme?: string }[] = [
    { panel: 'xfce' },
    { panel: 'lxqt' },
    { panel: 'lxqt', lxqtTheme: 'dark' },
  ];
  it.each(looks)(
    'in $panel (LXQt theme $lxqtTheme) both buttons show the same menu, beside the icon',
    async ({ panel, lxqtTheme }) => {
      const prepareHome = lxqtTheme
        ? (home: string) => {
            mkdirSync(join(home, '.config', 'lxqt'), { recursive: true });
            writeFileSync(
              join(home, '.config', 'lxqt', 'lxqt.conf'),
              `[General]\ntheme=${lxqtTheme}\n`,
            );
          }
        : undefined;
      const { desktop, screen, root, icon } = await onPanel(kelo, panel, prepareHome);
      const around = besidePanel(root, icon);
      const left = await menuShownBy(desktop, screen, around, icon, 1);
      const right = await menuShownBy(desktop, screen, around, icon, 3);
      const name = `${panel}${lxqtTheme ? `-${lxqtTheme}` : ''}`;
      mkdirSync(SHOTS, { recursive: true });
      writeFileSync(join(SHOTS, `${name}-left-click.png`), PNG.sync.write(left.image));
      writeFileSync(join(SHOTS, `${name}-right-click.png`), PNG.sync.write(right.image));

      expect([left.rect.width, left.rect.height]).toEqual([right.rect.width, right.rect.height]);
      // The same rows in the same font, colours, borders and arrows; only the status dot may
      // differ, as each toolkit greys a disabled row's image its own way.
      expect(alike(left.image, right.image)).toBeGreaterThan(0.99);
      expect(overlaps(left.rect, icon), JSON.stringify({ left, icon })).toBe(false);
      if (lxqtTheme === 'dark') expect(brightnessOf(left.image)).toBeLessThan(100);
      // XFCE's panel draws the left click's menu itself, as it draws the right click's.
      if (panel === 'xfce') expect(await keloMenuWindow(screen)).toBeUndefined();
    },
  );

  it.each(PANELS)(
    'in %s follows a dark GTK theme set while Kelo runs: the popover turns dark',
    async (panel) => {
      const { desktop, menu } = await onPanel(kelo, panel);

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
    },
  );

  /** Kelo on trayer at the top: no StatusNotifierWatcher, so Kelo draws its menu itself. */
  async function onTrayer() {
    const desktop = await kelo.start({
      fake: ['--no-watcher'],
      beforeKelo: openboxWithTrayer('top'),
      // As in any session: the settings folder is there before GTK's settings are written.
      prepareHome: (home) => mkdirSync(join(home, '.config'), { recursive: true }),
    });
    await desktop.controller().started();
    const screen = new X11Screen(desktop.display);
    const iconId = await waitFor('the icon on the tray', async () => {
      const shown = await screen.search(['--onlyvisible', '--class', 'kelo']);
      return shown.length === 1 ? shown[0] : undefined;
    });
    const icon = await screen.geometry(iconId);
    const clickIcon = (button = 1) =>
      run(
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
    return { desktop, screen, icon, clickIcon };
  }

  it.each([1, 3])(
    'on an X11 tray (trayer) button %i opens the menu beside the icon, not at the pointer over it',
    async (button) => {
      const { desktop, screen, icon, clickIcon } = await onTrayer();
      await clickIcon(button);
      const { rect } = await menuWindow(screen);
      await shoot(desktop.display, `trayer-button-${button}`, await screen.root());
      expect(overlaps(rect, icon), JSON.stringify({ rect, icon })).toBe(false);
      expect(rect.y).toBe(icon.y + icon.height);
      await screen.keys('Escape');
    },
  );

  it('on an X11 tray the menu Kelo draws follows a dark GTK theme set while it runs, and back', async () => {
    const { desktop, screen, clickIcon } = await onTrayer();
    const menuBrightness = async (shot?: string) => {
      let clickedAt = 0;
      const { rect } = await waitFor('Kelo’s menu on screen', async () => {
        const shown = await keloMenuWindow(screen);
        if (shown) return shown;
        // A click right after the last menu closed can go unseen, as one would be: again.
        if (Date.now() - clickedAt > 1000) {
          await clickIcon();
          clickedAt = Date.now();
        }
        return undefined;
      });
      // Measured once drawn: a menu just mapped can still be one flat colour, or half drawn.
      const drawn = await waitFor('Kelo’s menu drawn', async () => {
        const first = await screenPixels(desktop.display, rect);
        await sleep(100);
        const second = await screenPixels(desktop.display, rect);
        return first.data.equals(second.data) && !flat(second) ? second : undefined;
      });
      const value = brightnessOf(drawn);
      if (shot) await shoot(desktop.display, shot, await screen.root());
      await screen.keys('Escape');
      await waitFor('the menu to close', async () =>
        (await keloMenuWindow(screen)) ? undefined : true,
      );
      return value;
    };
    expect(await menuBrightness('trayer-light')).toBeGreaterThan(160);
    await setGtkTheme(desktop, 'lxqt', 'Adwaita-dark');
    await waitFor('the dark menu', async () => ((await menuBrightness()) < 100 ? true : undefined));
    await menuBrightness('trayer-dark');
    await setGtkTheme(desktop, 'lxqt', 'Adwaita');
    await waitFor('the light menu', async () =>
      (await menuBrightness()) > 160 ? true : undefined,
    );
  });
});
