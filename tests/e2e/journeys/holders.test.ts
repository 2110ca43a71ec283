import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { describe, expect, it } from 'vitest';

import type { CommandChild, KeloDesktop } from '../harness/desktop';
import { keloForEachTest } from '../harness/kelo-for-each-test';
import { menuShows, startWaitingCommand } from '../harness/journey';
import type { PanelMenu } from '../harness/panel-menu';
import { waitFor } from '../harness/processes';

const HOLDERS = 'What keeps this computer awake';
const NOTHING = 'Nothing is keeping this computer awake';
const NOTHING_ELSE = 'Nothing else is keeping this computer awake';
const KELO_RUN = 'Kelo: Keeping awake as you asked — blocks sleep and screen blanking';

/**
 * Another program holding logind's lock as `systemd-inhibit` does, on the desktop's system bus,
 * until the file `release` turns up in the home folder (or two minutes have passed).
 */
function holdWithSystemdInhibit(d: KeloDesktop, args: string[]): CommandChild {
  const release = join(d.home, 'release');
  const quoted = args.map((arg) => `'${arg}'`).join(' ');
  return d.startShell(
    `exec systemd-inhibit ${quoted} timeout 120 sh -c 'while [ ! -e "${release}" ]; do sleep 0.1; done'`,
  );
}

/** Opens the tray menu as a panel does, then reads the holders' rows (greyed ones in parentheses). */
async function holderRows(menu: PanelMenu): Promise<string[]> {
  await menu.aboutToShow();
  return (await menu.submenu(HOLDERS)).map((row) => (row.enabled ? row.label : `(${row.label})`));
}

/** Opens the menu until the holders' rows are `expected`. */
async function holdersBecome(menu: PanelMenu, expected: string[]): Promise<void> {
  let last: string[] = [];
  try {
    await waitFor(`the holders ${JSON.stringify(expected)}`, async () => {
      last = await holderRows(menu);
      return JSON.stringify(last) === JSON.stringify(expected) ? true : undefined;
    });
  } catch (error) {
    throw new Error(`${(error as Error).message}; shown: ${JSON.stringify(last)}`, {
      cause: error,
    });
  }
}

describe('what keeps this computer awake', () => {
  const kelo = keloForEachTest();

  it('shows another program’s lock with its reason when the menu opens, and Kelo’s own run once', async () => {
    // The session manager too: Kelo's run is then held by logind, the screen saver and it.
    const { desktop: d, menu } = await kelo.ready({ fake: ['--gnome'] });
    await holdersBecome(menu, [`(${NOTHING})`]);

    const holder = holdWithSystemdInhibit(d, [
      '--what=sleep:idle',
      '--who=Firefox',
      '--why=Playing video & music',
    ]);
    const firefox = '(Firefox: Playing video & music — blocks sleep and screen blanking)';
    await holdersBecome(menu, [firefox]);

    await menu.click('Start Kelo');
    await menuShows(menu, 'the run', (labels) => labels[0] === '(Kelo is running)');
    // Kelo's four inhibitors there (logind, the screen saver, the session manager's two) are
    // its one run.
    await waitFor('Kelo held by every service', async () =>
      (await d.held()).filter((held) => held.includes('Kelo - Keep')).length === 4
        ? true
        : undefined,
    );
    await holdersBecome(menu, [`(${KELO_RUN})`, firefox]);

    writeFileSync(join(d.home, 'release'), '');
    expect(await holder.exitWithin(20000)).toEqual({ code: 0, signal: null });
    await holdersBecome(menu, [`(${KELO_RUN})`, `(${NOTHING_ELSE})`]);
    await menu.click('Stop Kelo');
    await holdersBecome(menu, [`(${NOTHING})`]);
  });

  it('shows a command that kelo run keeps awake once, by its name, for as long as it runs', async () => {
    const { desktop: d, menu } = await kelo.ready();
    const { run, release } = startWaitingCommand(d, ['--display']);
    // Its own logind lock and screen saver inhibition are the command's one hold.
    await holdersBecome(menu, [
      '(Kelo: For “sh” — blocks sleep and screen blanking)',
      `(${NOTHING_ELSE})`,
    ]);
    release();
    expect(await run.exitWithin(20000)).toEqual({ code: 0, signal: null });
    await holdersBecome(menu, [`(${NOTHING})`]);
  });

  it('names twenty holders and counts the others in one row', async () => {
    const { desktop: d, menu } = await kelo.ready();
    const holders = Array.from({ length: 24 }, (_, i) =>
      holdWithSystemdInhibit(d, ['--what=sleep', `--who=Backup ${i + 1}`, '--why=Copying']),
    );
    await waitFor('every lock', async () =>
      (await d.held()).length === holders.length ? true : undefined,
    );
    const rows = await holderRows(menu);
    expect(rows).toHaveLength(21);
    expect(
      rows.slice(0, 20).every((row) => /^\(Backup \d+: Copying — blocks sleep\)$/.test(row)),
    ).toBe(true);
    expect(rows.at(-1)).toBe('(and 4 more)');
    writeFileSync(join(d.home, 'release'), '');
    for (const holder of holders) await holder.exitWithin(20000);
  });
});
