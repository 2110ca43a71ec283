import { afterEach } from 'vitest';

import { KeloDesktop, type DesktopOptions } from './desktop';
import { menuReady } from './journey';
import type { PanelMenu } from './panel-menu';
import { TrayItem } from './tray-item';

/** How to start Kelo: the desktop's options, and those of its fake services. */
export interface StartOptions extends DesktopOptions {
  /** Options of the fake desktop services, such as '--no-logind' or '--notifications'. */
  fake?: string[];
}

/** Kelo on its desktop with the tray menu complete. */
export interface ReadyKelo {
  desktop: KeloDesktop;
  /** Kelo's tray item, as the desktop's watcher lists it. */
  item: TrayItem;
  /** The menu the item points to. */
  menu: PanelMenu;
  /** The menu's top-level rows once complete, disabled ones in parentheses. */
  labels: string[];
}

export interface KeloForEachTest {
  /** Starts Kelo on a new private desktop and returns at once, waiting for nothing. */
  start(options?: StartOptions): Promise<KeloDesktop>;
  /** Starts Kelo on a new private desktop and waits until its tray menu is complete. */
  ready(options?: StartOptions): Promise<ReadyKelo>;
}

/** The menu's last row in the language Kelo follows. */
const QUIT_ROW: Record<string, string> = { de: 'Beenden', fr: 'Quitter' };

function quitRow(lang: string | undefined): string {
  const language = (lang ?? process.env['KELO_TEST_LANG'] ?? '').slice(0, 2);
  return QUIT_ROW[language] ?? 'Quit';
}

/**
 * The start-up every whole-program test shares. Call it once inside a `describe`; each test
 * then starts Kelo with one line, and every desktop a test started is stopped after it, also
 * when it fails:
 *
 *   const kelo = keloForEachTest();
 *   it('...', async () => {
 *     const { desktop, menu } = await kelo.ready();   // tray item registered, menu complete
 *     const german = await kelo.ready({ lang: 'de_DE.UTF-8', fake: ['--no-logind'] });
 *     const bare = await kelo.start({ fake: ['--no-watcher'] }); // waits for nothing
 *   });
 *
 * To wait for anything else use `waitFor` from './processes', never a fixed sleep.
 */
export function keloForEachTest(): KeloForEachTest {
  const started: KeloDesktop[] = [];
  afterEach(async () => {
    for (const desktop of started.splice(0).reverse()) await desktop.stop();
  });
  const start = async ({ fake = [], ...options }: StartOptions = {}): Promise<KeloDesktop> => {
    const desktop = await KeloDesktop.start(fake, options);
    started.push(desktop);
    return desktop;
  };
  const ready = async (options: StartOptions = {}): Promise<ReadyKelo> => {
    const desktop = await start(options);
    const item = await TrayItem.registered(desktop);
    const menu = await item.menu();
    const labels = await menuReady(menu, quitRow(options.lang));
    return { desktop, item, menu, labels };
  };
  return { start, ready };
}
