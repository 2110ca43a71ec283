import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import type { ControllerProbe } from './controller';
import type { CommandChild, KeloDesktop } from './desktop';
import type { PanelMenu } from './panel-menu';
import { waitFor } from './processes';

/** The inhibitions Kelo holds while awake, as the fake desktop lists them. */
export const SYSTEM_INHIBITOR = 'logind:sleep:block|Kelo|Kelo - Keep System Awake';
export const DISPLAY_INHIBITOR = 'screensaver|Kelo|Kelo - Keep Display Awake';

export { IDLE_MENU } from '../../support/menu-texts';

/** Waits until the desktop holds exactly these inhibitions. */
export async function heldBecomes(
  desktop: KeloDesktop,
  expected: string[],
  timeoutMs = 20000,
): Promise<void> {
  const want = JSON.stringify([...expected].sort());
  let last: string[] = [];
  try {
    await waitFor(
      `the inhibitors ${want}`,
      async () => {
        last = await desktop.held();
        return JSON.stringify(last) === want ? true : undefined;
      },
      timeoutMs,
    );
  } catch (error) {
    throw new Error(`${(error as Error).message}; held: ${JSON.stringify(last)}`, {
      cause: error,
    });
  }
}

/** Waits until the top-level menu labels (disabled rows in parentheses) satisfy `check`. */
export async function menuShows(
  menu: PanelMenu,
  what: string,
  check: (labels: string[]) => boolean,
  timeoutMs = 20000,
): Promise<string[]> {
  let last: string[] = [];
  try {
    return await waitFor(
      what,
      async () => {
        last = await menu.labels().catch((): string[] => []);
        return check(last) ? last : undefined;
      },
      timeoutMs,
    );
  } catch (error) {
    throw new Error(`${(error as Error).message}; menu: ${JSON.stringify(last)}`, {
      cause: error,
    });
  }
}

/** Waits for the menu that Kelo builds once it knows the language: its last row is Quit. */
export function menuReady(menu: PanelMenu, quit = 'Quit'): Promise<string[]> {
  return menuShows(menu, 'the tray menu', (labels) => labels.at(-1) === quit, 30000);
}

/** The seconds shown by a "Time left" row ("1h 2m 3s", "59m 58s", "7s"), or undefined. */
export function timeLeft(labels: string[]): number | undefined {
  const row = labels.find((label) => label.startsWith('(Time left: '));
  const text = /^\(Time left: (.*)\)$/.exec(row ?? '')?.[1];
  if (text === undefined) return undefined;
  const units: Record<string, number> = { h: 3600, m: 60, s: 1 };
  let seconds = 0;
  for (const part of text.split(' ')) {
    const match = /^(\d+)([hms])$/.exec(part);
    if (!match) return undefined;
    seconds += Number(match[1]) * (units[match[2] ?? 's'] ?? 0);
  }
  return seconds;
}

/** The awake state as the controller holds it (the host's last report). */
export interface ControllerStatus {
  running: boolean;
  duration: number | null;
  starttime: string | null;
}

export function controllerStatus(controller: ControllerProbe): Promise<ControllerStatus> {
  return controller.evaluate<ControllerStatus>(`(() => {
    const { running, duration, starttime } = keloServices.caffeinate.status.value;
    return { running, duration, starttime };
  })()`);
}

export function storeFile(home: string): string {
  return join(home, '.local/share/app.kelo.Kelo/store.json');
}

/** The settings file once it parses and satisfies `check`. */
export function storedSettings(
  home: string,
  check: (settings: Record<string, unknown>) => boolean = () => true,
): Promise<Record<string, unknown>> {
  return waitFor('store.json', () => {
    const file = storeFile(home);
    if (!existsSync(file)) return undefined;
    try {
      const settings = JSON.parse(readFileSync(file, 'utf8')) as Record<string, unknown>;
      return check(settings) ? settings : undefined;
    } catch {
      return undefined; // not well-formed (yet): a corrupt file before Kelo replaces it
    }
  });
}

/**
 * `kelo run [options] -- sh -c …` whose command (named "sh") waits until `release()`, then runs
 * `then` (a shell line) and ends.
 */
export function startWaitingCommand(
  d: KeloDesktop,
  options: string[] = [],
  then = 'exit 0',
): { run: CommandChild; release: () => void } {
  const go = join(d.home, 'go');
  const run = d.startCommand([
    'run',
    ...options,
    '--',
    'sh',
    '-c',
    `while [ ! -e "${go}" ]; do sleep 0.05; done; ${then}`,
  ]);
  return { run, release: () => writeFileSync(go, '') };
}
