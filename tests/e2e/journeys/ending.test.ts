import { readFileSync, readdirSync } from 'node:fs';

import { afterEach, describe, expect, it } from 'vitest';

import { KeloDesktop } from '../harness/desktop';
import {
  DISPLAY_INHIBITOR,
  SYSTEM_INHIBITOR,
  heldBecomes,
  menuReady,
  menuShows,
  storeFile,
} from '../harness/journey';
import { panelMenu, type PanelMenu } from '../harness/panel-menu';
import { sleep, waitFor } from '../harness/processes';

const PREVENT_DISPLAY_SLEEP = 'Prevent display sleep';

/** How the process ended, or 'still running' when it has not within ten seconds. */
async function ending(desktop: KeloDesktop) {
  return Promise.race([desktop.kelo.exited, sleep(10_000).then(() => 'still running' as const)]);
}

/** The parent of each live process, from /proc; zombies count as gone. */
function parents(): Map<number, number> {
  const out = new Map<number, number>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const [state, ppid] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (state !== 'Z') out.set(Number(entry), Number(ppid));
    } catch {
      // ended while being read
    }
  }
  return out;
}

/** Every live process started, directly or not, by `root`. */
function descendants(root: number): number[] {
  const all = parents();
  const found: number[] = [];
  const queue = [root];
  while (queue.length > 0) {
    const pid = queue.shift()!;
    for (const [child, parent] of all) {
      if (parent !== pid) continue;
      found.push(child);
      queue.push(child);
    }
  }
  return found;
}

const stillLive = (pids: number[]) => {
  const live = parents();
  return pids.filter((pid) => live.has(pid));
};

async function runWithDisplay(d: KeloDesktop): Promise<PanelMenu> {
  const menu = await panelMenu(d);
  await menuReady(menu);
  await menu.clickIn('Keep awake for...', '1 hour');
  await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);
  await menuShows(menu, 'the running menu', (labels) => labels[0] === '(Kelo is running)');
  return menu;
}

describe('ending Kelo during a run', () => {
  let desktop: KeloDesktop | undefined;
  afterEach(async () => {
    await desktop?.stop();
    desktop = undefined;
  });

  it('Quit in the menu releases the inhibitors and exits with code 0', async () => {
    desktop = await KeloDesktop.start();
    const d = desktop;
    const menu = await runWithDisplay(d);
    await menu.click('Quit');
    expect(await ending(d)).toEqual({ code: 0, signal: null });
    expect(await d.held()).toEqual([]);
  });

  it.each(['SIGINT', 'SIGTERM', 'SIGHUP'] as const)(
    '%s right after a setting changed: exit 0, inhibitors released, the change on disk, no helper left',
    async (signal) => {
      desktop = await KeloDesktop.start();
      const d = desktop;
      const menu = await runWithDisplay(d);
      const helpers = descendants(d.kelo.process.pid!);
      expect(helpers.length).toBeGreaterThan(0); // the popover's web engine processes

      await menu.clickIn('Preferences', PREVENT_DISPLAY_SLEEP);
      await waitFor('the unchecked mark', async () =>
        (await menu.submenu('Preferences')).some(
          (row) => row.label === PREVENT_DISPLAY_SLEEP && !row.checked,
        )
          ? true
          : undefined,
      );
      d.kelo.process.kill(signal);

      expect(await ending(d)).toEqual({ code: 0, signal: null });
      expect(await d.held()).toEqual([]);
      const stored = JSON.parse(readFileSync(storeFile(d.home), 'utf8')) as Record<string, unknown>;
      expect(stored['keepDisplayOn']).toBe(false);
      await waitFor('the helper processes to end', () =>
        stillLive(helpers).length === 0 ? true : undefined,
      );
    },
  );

  it('SIGKILL: the system releases the inhibitors', async () => {
    desktop = await KeloDesktop.start();
    const d = desktop;
    await runWithDisplay(d);
    d.kelo.process.kill('SIGKILL');
    expect(await ending(d)).toEqual({ code: null, signal: 'SIGKILL' });
    await heldBecomes(d, []);
  });
});
